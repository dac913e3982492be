// The event group's page side: removing a listener's callback when the page stops listening.
'use strict';
const internals = window[__TEMPLATE_internals_object__];
const unregisterCallback = internals.unregisterCallback;
Object.defineProperty(window, __TEMPLATE_event_plugin_internals__, {
  value: {
    unregisterListener: function (event, eventId) {
      const registry = window[__TEMPLATE_listeners_object_name__];
      const listeners = registry && registry[event];
      const listener = listeners && listeners[eventId];
      if (listener) unregisterCallback(listener.handlerId);
    },
  },
});
