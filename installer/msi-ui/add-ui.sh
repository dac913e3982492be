#!/usr/bin/env bash
# Gives an MSI written by wixl its dialogs, in place: wixl cannot author any (it has no <UI>,
# <Dialog> or <UIRef>), so the tables beside this script are imported with msitools' msibuild.
# The interactive install shows a progress dialog while it runs and a finish dialog at the end
# (and one each for an error and a cancelled install); /qn shows none of them.
#   add-ui.sh MSI
set -euo pipefail
msi="$(realpath "$1")"
cd "$(dirname "$0")"
msibuild "$msi" -i TextStyle.idt -i Dialog.idt -i Control.idt -i ControlEvent.idt \
  -i EventMapping.idt -i ControlCondition.idt \
  -q "INSERT INTO Property (Property, Value) VALUES ('DefaultUIFont', 'DuvrelText')" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('ProgressDlg', 1280)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('ExitDlg', -1)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('UserExitDlg', -2)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('FatalErrorDlg', -3)"
