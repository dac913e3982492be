// Drag regions: a primary-button press on an element marked with the drag-region attribute asks
// the window to start dragging (one click) or to toggle maximised (double click). Controls keep
// their clicks unless they carry the attribute themselves.
'use strict';
const attribute = __TEMPLATE_drag_region_attribute__;
const clickableTags = ['a', 'button', 'input', 'select', 'textarea', 'label', 'summary'];
const clickableRoles = ['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'];
function isClickable(element) {
  if (clickableTags.includes(element.localName)) return true;
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') return true;
  const tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') return true;
  return clickableRoles.includes(element.getAttribute('role'));
}
function isDragRegion(path) {
  for (let i = 0; i < path.length; i++) {
    const element = path[i];
    if (!(element instanceof HTMLElement)) continue;
    const value = element.getAttribute(attribute);
    if (value === null) {
      if (isClickable(element)) return false;
      continue;
    }
    if (value === 'false') return false;
    if (value === 'deep') return true;
    if (value === '' || value === 'true') return i === 0;
  }
  return false;
}
// Taken now: a page cannot put its own invoke in the bridge's place later.
const invoke = window[__TEMPLATE_internals_object__].invoke;
const madeFor = document;
function onMouseDown(event) {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
  if (!isDragRegion(event.composedPath())) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  invoke('plugin:window|' + (event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging'));
}
document.addEventListener('mousedown', onMouseDown);
// A window kept for a later document (a frame's initial about:blank window) keeps this script
// but not the document it listened on: the window hears that document's presses instead. (No
// page can stand anything else in for `document`: the window's own is unforgeable.)
window.addEventListener('mousedown', function (event) {
  if (document !== madeFor) onMouseDown(event);
});
