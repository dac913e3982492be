// The bridge marker, and the internals object the later scripts fill in.
(function () {
  'use strict';
  Object.defineProperty(window, __TEMPLATE_marker__, { value: true });
  if (!window[__TEMPLATE_internals_object__]) {
    const internals = {};
    Object.defineProperty(internals, 'plugins', { value: {} });
    Object.defineProperty(window, __TEMPLATE_internals_object__, { value: internals });
  }
})();
