// The bridge marker, and the internals object the later scripts fill in.
(function () {
  'use strict';
  Object.defineProperty(window, __TEMPLATE_marker__, { value: true });
  if (!window[__TEMPLATE_internals_object__]) {
    // No prototype: nothing a page puts on Object.prototype can stand in for a member.
    const internals = Object.create(null);
    Object.defineProperty(internals, 'plugins', { value: {} });
    Object.defineProperty(window, __TEMPLATE_internals_object__, { value: internals });
  }
})();
