// The event group's page side: removing a listener's callback when the page stops listening.
'use strict';
Object.defineProperty(window, __TEMPLATE_event_plugin_internals__, {
  value: {
    unregisterListener: function (event, eventId) {
      const registry = window[__TEMPLATE_listeners_object_name__];
      const listeners = registry && registry[event];
      const listener = listeners && listeners[eventId];
      if (listener) window[__TEMPLATE_internals_object__].unregisterCallback(listener.handlerId);
    },
  },
});
