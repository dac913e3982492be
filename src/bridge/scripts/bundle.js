// The bridge bundle: prototype freezing, pattern, message router, core and event delivery, in
// one closure. The sender comes from the initialisation script's one-shot handoff, taken here
// before anything else; without it every call rejects and nothing is sent. When the bundle has
// run, the internals object takes no further members.
(function () {
  'use strict';
  const internals = window[__TEMPLATE_internals_object__];
  const Err = Error;
  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value });
  }
  const handoff = Object.getOwnPropertyDescriptor(internals, __TEMPLATE_handoff_property__);
  const link = handoff && typeof handoff.value === 'function' ? handoff.value(runCallback) : null;
  function incomplete() {
    throw new Err(__TEMPLATE_incomplete_bridge_text__);
  }
  const sender = link ? link.send : incomplete;
  const address = link ? link.address : incomplete;
  __RAW_bundle_freeze_prototype__
  __RAW_bundle_pattern__
  __RAW_bundle_router__
  __RAW_bundle_core__
  __RAW_bundle_event_delivery__
  Object.preventExtensions(internals);
})();
