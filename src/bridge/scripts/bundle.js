// The bridge bundle: prototype freezing, pattern, message router, core and event delivery, in
// one closure.
(function () {
  'use strict';
  const internals = window[__TEMPLATE_internals_object__];
  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value });
  }
  __RAW_bundle_freeze_prototype__
  __RAW_bundle_pattern__
  __RAW_bundle_router__
  __RAW_bundle_core__
  __RAW_bundle_event_delivery__
})();
