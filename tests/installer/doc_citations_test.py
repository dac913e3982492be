"""Every test a guide cites exists, so the guide cannot drift from the tests.

A citation is [test: `NAME`] or [test: `NAME` "CASE"], where NAME is a ctest name registered in
tests/ (wine.installer.setup, installer.release.contents) with CASE one of its script's cases
(case_name="CASE", or a row "CASE|..." of its case table), or a GoogleTest Suite.Case (with or
without the host. prefix of the host suite).
  doc_citations_test.py SOURCE_DIR DOC..."""
import glob
import os
import re
import sys

CITATION = re.compile(r'\[test: `([^`]+)`(?: "([^"]+)")?\]')


def registered_tests(source):
    """ctest name -> the script it runs (None when it runs no script of tests/)."""
    tests = {}
    for path in glob.glob(os.path.join(source, "tests", "**", "CMakeLists.txt"), recursive=True):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r"(?:duvrel_wine_test\(|add_test\(NAME )\s*([\w.]+)([^)]*)\)", text):
            script = re.search(r"\$\{CMAKE_CURRENT_SOURCE_DIR\}/([\w./-]+\.(?:sh|py))", m.group(2))
            tests[m.group(1)] = os.path.join(os.path.dirname(path), script.group(1)) if script else None
    return tests


def gtest_exists(source, name):
    parts = name.split(".")
    if parts[0] == "host":
        parts = parts[1:]
    if len(parts) != 2:
        return False
    pattern = re.compile(rf"\bTEST(?:_F|_P)?\(\s*{re.escape(parts[0])}\s*,\s*{re.escape(parts[1])}\s*\)")
    for path in glob.glob(os.path.join(source, "tests", "**", "*.cpp"), recursive=True):
        with open(path, encoding="utf-8") as f:
            if pattern.search(f.read()):
                return True
    return False


def case_exists(script, case):
    with open(script, encoding="utf-8") as f:
        text = f.read()
    return f'case_name="{case}"' in text or re.search(rf"^{re.escape(case)}\|", text, re.M) is not None


def problems(source, text, tests):
    found = []
    for name, case in CITATION.findall(text):
        if name in tests:
            if case and (tests[name] is None or not case_exists(tests[name], case)):
                found.append(f'{name} has no case "{case}"')
        elif case or not gtest_exists(source, name):
            found.append(f"no test {name}" + (f' (case "{case}")' if case else ""))
    return found


def main():
    source, docs = sys.argv[1], sys.argv[2:]
    tests = registered_tests(source)
    failures = []
    # The check itself: a made-up name and a made-up case are reported, real ones are not.
    fixture = ('[test: `wine.installer.nothing`] [test: `wine.installer.running` "no such case"] '
               '[test: `NoSuite.NoCase`] [test: `wine.installer.running` "silent upgrade while running"]')
    if len(problems(source, fixture, tests)) != 3:
        failures.append(f"the check itself: {problems(source, fixture, tests)}")
    for doc in docs:
        with open(doc, encoding="utf-8") as f:
            text = f.read()
        cited = CITATION.findall(text)
        if not cited:
            failures.append(f"{doc} cites no test")
        failures += [f"{doc}: {p}" for p in problems(source, text, tests)]
        print(f"{doc}: {len(cited)} citations, {len(set(cited))} distinct")
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("doc citations: all cited tests exist")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
