// Event delivery: the application would call this with an event and the ids of the listeners to
// run. Listeners are registered through the event group's `listen`, which no page may call here.
define(window, __TEMPLATE_event_function_name__, function (eventData, ids) {
  const registry = window[__TEMPLATE_listeners_object_name__];
  const listeners = registry && registry[eventData.event];
  if (!listeners) return;
  for (const id of ids) {
    const listener = listeners[id];
    if (listener) {
      eventData.id = id;
      runCallback(listener.handlerId, eventData);
    }
  }
});
