// The path group's constants for this platform.
'use strict';
Object.defineProperty(window[__TEMPLATE_internals_object__].plugins, 'path', {
  value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ },
});
