// Which window and web view this document belongs to.
(function () {
  'use strict';
  Object.defineProperty(window[__TEMPLATE_internals_object__], 'metadata', {
    value: {
      currentWindow: { label: __TEMPLATE_window_label__ },
      currentWebview: { label: __TEMPLATE_webview_label__ },
    },
  });
})();
