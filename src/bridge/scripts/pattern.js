// The pattern object, frozen all the way down.
function deepFreeze(object) {
  for (const name of Reflect.ownKeys(object)) {
    const value = object[name];
    if (value !== null && typeof value === 'object') deepFreeze(value);
  }
  return Object.freeze(object);
}
const patternObject = deepFreeze(__TEMPLATE_pattern__);
define(internals, __TEMPLATE_pattern_property__, patternObject);
