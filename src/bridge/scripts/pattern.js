// The pattern object, frozen all the way down.
function deepFreeze(object) {
  for (const name of Reflect.ownKeys(object)) {
    const value = object[name];
    if (value !== null && typeof value === 'object') deepFreeze(value);
  }
  return Object.freeze(object);
}
define(internals, __TEMPLATE_pattern_property__, deepFreeze(__TEMPLATE_pattern__));
