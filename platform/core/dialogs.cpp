// Modal dialogs built from dialog resources, and message boxes: each runs its own loop over the
// window's messages until it ends. All state lives in fixed pools; nothing is allocated.
#include "platform/core/text_wrap.h"
#include "platform/core/widget_parts.h"
#include "platform/host.h"
#include "resources/ui_resources.h"

namespace platform {

using namespace widget;

namespace {

// A message box uses at most one fewer than this for its text lines, keeping the last slot for its
// OK button; a dialog resource with more items has the rest dropped.
constexpr int maxDialogItems = 24;
// The capacity includes the terminator. Typing stops once length + 1 would reach it, so an edit
// box holds at most 63 characters.
constexpr int itemTextCapacity = 64;
constexpr int titleCapacity = 64;

}  // namespace

// One control of a box. Text is kept null-terminated with its length cached. Message-box text
// lines all carry id -1, so they cannot be looked up by id.
struct DialogItemState {
  int id;
  resources::DialogItemKind kind;
  unsigned style;
  Rect rect;  // device pixels
  char16_t text[itemTextCapacity];
  int length;
};

// A pool slot for one box. `ended` and `result` are set by endDialog. `shown` is true from its
// first drawing until runBox returns, and drawing helpers do nothing while it is false.
struct DialogObject {
  bool inUse;
  bool shown;
  bool ended;
  int result;
  DialogProcedure procedure;
  Rect frame;  // device pixels, border included
  bool hasTitle;
  char16_t title[titleCapacity];
  int itemCount;
  DialogItemState items[maxDialogItems];
  int focus;    // index of the item with the keyboard focus, or -1
  int pressed;  // index of the item the current stroke started on, or -1
};

namespace {

// Each open box holds a slot until its runBox returns, so at most three boxes can be open or
// stacked at once.
constexpr int dialogPoolSize = 3;
DialogObject dialogPool[dialogPoolSize];
// Modal boxes from the bottom to the one on top, which takes the input.
DialogObject* modalStack[dialogPoolSize];
int modalDepth = 0;

// A handle counts only if it points into the pool at a slot still in use, so calls with a handle
// whose box has returned do nothing.
bool validDialog(Dialog dialog) {
  for (const DialogObject& d : dialogPool)
    if (dialog == &d) return d.inUse;
  return false;
}

// Value-initialising would make focus and pressed 0, which is a real item index, so both are set
// to -1. Returns null when all slots are taken; callers report errorNotEnoughMemory.
DialogObject* takeDialog() {
  for (DialogObject& d : dialogPool) {
    if (!d.inUse) {
      d = DialogObject{};
      d.inUse = true;
      d.focus = -1;
      d.pressed = -1;
      return &d;
    }
  }
  return nullptr;
}

// The first item with the id wins, and an invalid handle gives null, so every by-id setter and
// getter becomes a no-op for it.
DialogItemState* findDialogItem(Dialog dialog, int itemId) {
  if (!validDialog(dialog)) return nullptr;
  for (int i = 0; i < dialog->itemCount; ++i)
    if (dialog->items[i].id == itemId) return &dialog->items[i];
  return nullptr;
}

// Sits inside the one-pixel frame border. It is empty when the box has no title, so callers must
// check hasTitle first.
Rect titleRect(const DialogObject& d) {
  if (!d.hasTitle) return Rect{0, 0, 0, 0};
  return Rect{d.frame.left + 1, d.frame.top + 1, d.frame.right - 1, d.frame.top + 1 + titleHeight};
}

// The top-left of the dialog's items, below its title.
Point bodyOrigin(const DialogObject& d) {
  return Point{d.frame.left + 1, d.frame.top + 1 + (d.hasTitle ? titleHeight : 0)};
}

void drawTitle(SurfaceObject* s, const DialogObject& d) {
  const Rect r = titleRect(d);
  fillArea(s, r, titleFace);
  label(s, d.title, -1, Rect{r.left + titlePadding, r.top, r.right - titlePadding, r.bottom},
        titleInk, text::left);
}

// Edit boxes get a border only with the border style, and the caret only when focused.
void drawEdit(SurfaceObject* s, const DialogItemState& item, bool focused) {
  fillArea(s, item.rect, editFace);
  if (item.style & resources::itemStyle::border) outline(s, item.rect, editFrame);
  const Rect inner{item.rect.left + editPadding, item.rect.top + 1, item.rect.right - editPadding,
                   item.rect.bottom - 1};
  // Keep the end of the text and the caret in view: the text slides left as it grows.
  const int width = textWidth(item.text, item.length);
  // Worked example: text 100 pixels wide in an inner area 80 wide gives offset 21. The text then
  // starts 21 pixels left of the area, and its end plus the one-pixel caret fill exactly to the
  // area's right edge. Without autoScroll, long text is simply clipped.
  int offset = width + 1 - (inner.right - inner.left);
  if (offset < 0 || !(item.style & resources::itemStyle::autoScroll)) offset = 0;
  // The clip is narrowed so slid text cannot spill over the padding or border. It is restored
  // afterwards because the surface is shared with later drawing.
  const ClipRegion saved = s->clip;
  s->clip.intersect(inner);
  const int x = inner.left - offset;
  label(s, item.text, item.length, Rect{x, inner.top, x + width, inner.bottom}, ink, text::left);
  if (focused) {
    // The caret is centred vertically in the box and drawn one pixel shorter at each end than a
    // line.
    const int textTop = inner.top + (inner.bottom - inner.top - glyphs::lineHeight) / 2;
    s->fill(x + width, textTop + 1, x + width + 1, textTop + glyphs::lineHeight - 1, ink);
  }
  s->clip = saved;
}

void drawButton(SurfaceObject* s, const DialogItemState& item) {
  fillArea(s, item.rect, buttonFace);
  outline(s, item.rect, frameColour);
  // The default button gets a second outline one pixel inside the first.
  if (item.style & resources::itemStyle::defaultButton)
    outline(s,
            Rect{item.rect.left + 1, item.rect.top + 1, item.rect.right - 1, item.rect.bottom - 1},
            frameColour);
  label(s, item.text, item.length, item.rect, ink, text::center);
}

void drawItem(SurfaceObject* s, const DialogObject& d, int index) {
  const DialogItemState& item = d.items[index];
  switch (item.kind) {
    case resources::DialogItemKind::label:
      fillArea(s, item.rect, dialogFace);
      label(s, item.text, item.length, item.rect, ink, text::left);
      break;
    case resources::DialogItemKind::edit:
      drawEdit(s, item, d.focus == index);
      break;
    case resources::DialogItemKind::button:
      drawButton(s, item);
      break;
  }
}

// Parts are drawn in order from face to frame, title, then items in index order, so a later item
// covers an earlier one where they overlap.
void drawDialog(SurfaceObject* s, const DialogObject& d) {
  fillArea(s, d.frame, dialogFace);
  outline(s, d.frame, frameColour);
  if (d.hasTitle) drawTitle(s, d);
  for (int i = 0; i < d.itemCount; ++i) drawItem(s, d, i);
}

// Declared ahead because reportEntryFocus, below, needs the top box before topBox is defined.
DialogObject* topBox();

// Whether the host was last told of a focused entry.
bool entryReported = false;

// Tells the host which entry of the top box has the focus, and its text, or that none has.
void reportEntryFocus() {
  const DialogObject* d = topBox();
  // Only an edit box with the focus, in a shown box that has not ended, is reported.
  if (d != nullptr && d->shown && !d->ended && d->focus >= 0 &&
      d->items[d->focus].kind == resources::DialogItemKind::edit) {
    const DialogItemState& item = d->items[d->focus];
    host::entryFocus(&item.rect, item.text, (item.style & resources::itemStyle::digitsOnly) != 0);
    entryReported = true;
  } else if (entryReported) {
    host::entryFocus(nullptr, nullptr, false);
    entryReported = false;
  }
}

// Does nothing before the box is shown or for index -1, which moveFocus passes when there was no
// focus. It reports focus again after each redraw, so the host gets the edit box's new text.
void showItem(const DialogObject& d, int index) {
  if (!d.shown || index < 0) return;
  drawOnScreen(d.items[index].rect, d.frame, true,
               [&](SurfaceObject* s) { drawItem(s, d, index); });
  reportEntryFocus();
}

// Redraws the boxes above `d` where they overlap `area` (a change to `d` must not show through).
void drawBoxesAbove(const DialogObject& d, const Rect& area) {
  // The stack runs from bottom to top. Only boxes after `d` are redrawn, clipped to both `area`
  // and their own frame.
  bool above = false;
  for (int i = 0; i < modalDepth; ++i) {
    if (above && modalStack[i]->shown)
      drawOnScreen(area, modalStack[i]->frame, true,
                   [&](SurfaceObject* s) { drawDialog(s, *modalStack[i]); });
    if (modalStack[i] == &d) above = true;
  }
}

// Buttons and keys act only through the box's procedure; whether the box ends is up to that
// procedure.
void sendCommand(DialogObject& d, int id) {
  d.procedure(&d, msg::command, static_cast<WParam>(id), 0);
}

// Returns the first button having any bit of `style`, else `fallback`.
int idWithStyle(const DialogObject& d, unsigned style, int fallback) {
  for (int i = 0; i < d.itemCount; ++i)
    if (d.items[i].kind == resources::DialogItemKind::button && (d.items[i].style & style))
      return d.items[i].id;
  return fallback;
}

DialogObject* topBox() {
  return modalDepth > 0 ? modalStack[modalDepth - 1] : nullptr;
}

// Also true with no box on the stack, so the modal loop cannot run without a box. Only the top box
// is checked, so ending a box beneath it takes effect once the boxes above it return.
bool topBoxEnded() {
  return modalDepth == 0 || modalStack[modalDepth - 1]->ended;
}

// Labels are never hit. Where items overlap, the lowest index wins.
int itemAt(const DialogObject& d, int x, int y) {
  for (int i = 0; i < d.itemCount; ++i)
    if (d.items[i].kind != resources::DialogItemKind::label && inside(d.items[i].rect, x, y))
      return i;
  return -1;
}

// Both the old and the new item are redrawn so that the caret moves from one to the other.
void moveFocus(DialogObject& d, int index) {
  if (d.focus == index) return;
  const int old = d.focus;
  d.focus = index;
  showItem(d, old);
  showItem(d, index);
}

// A typed key for the focused edit box: its character, or 0 when the box refuses it.
char16_t typedCharacter(const DialogItemState& item, int code) {
  if (code >= '0' && code <= '9') return static_cast<char16_t>(code);
  if (code == key::keypad0) return u'0';
  if (code >= keypad1 && code <= keypad9) return static_cast<char16_t>(u'1' + (code - keypad1));
  if (item.style & resources::itemStyle::digitsOnly) return 0;
  if (code >= 0x20 && code < 0x7f) return static_cast<char16_t>(code);
  return 0;
}

// Enter and Escape act even with no edit box focused. They send the default or cancel button's id,
// or messageBoxOkId and closeRequestId when no button has that style.
void dialogKey(DialogObject& d, int code) {
  if (code == key::enter || code == keypadEnter) {
    sendCommand(d, idWithStyle(d, resources::itemStyle::defaultButton, messageBoxOkId));
    return;
  }
  if (code == key::escape) {
    sendCommand(d, idWithStyle(d, resources::itemStyle::cancelButton, closeRequestId));
    return;
  }
  if (d.focus < 0 || d.items[d.focus].kind != resources::DialogItemKind::edit) return;
  DialogItemState& item = d.items[d.focus];
  if (code == key::backspace) {
    if (item.length == 0) return;
    item.text[--item.length] = 0;
  } else {
    const char16_t c = typedCharacter(item, code);
    if (c == 0 || item.length + 1 >= itemTextCapacity) return;
    item.text[item.length++] = c;
    item.text[item.length] = 0;
  }
  showItem(d, d.focus);
}

// Shows the box, runs its loop until it ends, then gives back what it covered.
int runBox(DialogObject& d) {
  // The box is pushed before initDialog, so the procedure already sees it as the top box. If it
  // ends the box there, the box is never drawn.
  closePopup();
  modalStack[modalDepth++] = &d;
  d.procedure(&d, msg::initDialog, 0, 0);
  if (!d.ended) {
    d.shown = true;
    drawOnScreen(d.frame, wholeScreen(), true, [&](SurfaceObject* s) { drawDialog(s, d); });
    reportEntryFocus();
    switch (core::runModalLoop(topBoxEnded)) {
      case core::ModalEnd::finished:
        break;
      case core::ModalEnd::idle:
        // No answer can come any more: the box is closed, as its close box would.
        sendCommand(d, closeRequestId);
        break;
      case core::ModalEnd::quit:
        break;
    }
    // If the procedure never ended the box, for instance on quit or when it ignored the close
    // request, it ends with result 0.
    if (!d.ended) {
      d.ended = true;
      d.result = 0;
    }
  }
  --modalDepth;
  // The box below, if any, takes the keyboard again.
  reportEntryFocus();
  // These are copied out before the slot is freed, since any later takeDialog may reuse it.
  const bool wasShown = d.shown;
  const Rect covered = d.frame;
  const int result = d.result;
  d.inUse = false;
  d.shown = false;
  if (wasShown) {
    // The uncovered area is invalidated for the window beneath, and any boxes still stacked are
    // redrawn over it, bottom first.
    core::invalidateDeviceRect(covered, true);
    for (int i = 0; i < modalDepth; ++i)
      drawOnScreen(covered, modalStack[i]->frame, true,
                   [&](SurfaceObject* s) { drawDialog(s, *modalStack[i]); });
    // Repainted before the caller acts on the answer, which may draw at once.
    updateWindow(core::liveMainWindow());
  }
  return result;
}

// Any command, whichever item sent it, ends a message box with 1; every other message is ignored.
Result messageBoxProcedure(Dialog dialog, unsigned message, WParam, LParam) {
  if (message == msg::command) endDialog(dialog, 1);
  return 1;
}

}  // namespace

namespace widget {

bool boxOpen() {
  return topBox() != nullptr;
}

// The pressed item is remembered for the stylus-up. An edit box takes the focus at once, while a
// button acts only on release.
void boxStylusDown(int x, int y) {
  DialogObject* d = topBox();
  if (d == nullptr) return;
  d->pressed = itemAt(*d, x, y);
  if (d->pressed >= 0 && d->items[d->pressed].kind == resources::DialogItemKind::edit)
    moveFocus(*d, d->pressed);
}

void boxStylusUp(int x, int y) {
  DialogObject* d = topBox();
  if (d == nullptr) return;
  const int pressed = d->pressed;
  d->pressed = -1;
  // A button fires only if the stroke both started on it and ends inside it. A stroke starting
  // elsewhere leaves pressed at -1.
  if (pressed >= 0 && d->items[pressed].kind == resources::DialogItemKind::button &&
      inside(d->items[pressed].rect, x, y))
    sendCommand(*d, d->items[pressed].id);
}

void boxKey(int code) {
  if (DialogObject* d = topBox()) dialogKey(*d, code);
}

void boxOk() {
  if (DialogObject* d = topBox())
    sendCommand(*d, idWithStyle(*d, resources::itemStyle::defaultButton, messageBoxOkId));
}

void boxClose() {
  if (DialogObject* d = topBox()) sendCommand(*d, closeRequestId);
}

// Boxes are drawn bottom to top, so the upper ones end up in front.
void redrawBoxes(const Rect& area) {
  for (int i = 0; i < modalDepth; ++i) {
    const DialogObject& d = *modalStack[i];
    if (d.shown) drawOnScreen(area, d.frame, false, [&](SurfaceObject* s) { drawDialog(s, d); });
  }
}

// The pool and stack are cleared first, so the focus report finds no box and tells the host "none"
// if it had been told of an entry.
void resetDialogs() {
  for (DialogObject& d : dialogPool) d = DialogObject{};
  modalDepth = 0;
  reportEntryFocus();
}

}  // namespace widget

namespace core {

bool modalActive() {
  return modalDepth > 0;
}

// out[0] is the top box's frame with id 0, followed by its items for as long as capacity allows.
// The count written is returned, 0 when there is no box or no room.
int modalLayout(LaidOut* out, int capacity) {
  const DialogObject* d = topBox();
  if (d == nullptr || capacity < 1) return 0;
  out[0] = LaidOut{0, d->frame, 0};
  int n = 1;
  for (int i = 0; i < d->itemCount && n < capacity; ++i)
    out[n++] = LaidOut{d->items[i].id, d->items[i].rect, 0};
  return n;
}

}  // namespace core

// ---- dialogs ----

int dialogBox(int resourceId, Window, DialogProcedure procedure) {
  const resources::DialogResource* resource = resources::findDialog(resourceId);
  if (resource == nullptr || procedure == nullptr) {
    setLastError(errorResourceNotFound);
    return -1;
  }
  DialogObject* d = takeDialog();
  if (d == nullptr) {
    setLastError(errorNotEnoughMemory);
    return -1;
  }
  d->procedure = procedure;
  d->hasTitle = true;
  copyText(d->title, titleCapacity, resource->title);
  // The 2 is the left and right border. For example, a resource 100 units wide with unitX 2 gives
  // a frame 202 pixels wide.
  const int width = 2 + resource->width * unitX;
  const int height = 2 + titleHeight + resource->height * unitY;
  const int areaBottom = screenHeight() - core::menuBarReserved();
  int left = (screenWidth() - width) / 2;
  // The box is centred between the top bar and the reserved menu bar. It is clamped only against
  // the top bar and the left edge, so a box too tall runs past the bottom.
  int top = topBarHeight + (areaBottom - topBarHeight - height) / 2;
  if (left < 0) left = 0;
  if (top < topBarHeight) top = topBarHeight;
  d->frame = Rect{left, top, left + width, top + height};
  const Point origin = bodyOrigin(*d);
  for (int i = 0; i < resource->itemCount && i < maxDialogItems; ++i) {
    const resources::DialogItem& source = resource->items[i];
    DialogItemState& item = d->items[d->itemCount++];
    item.id = source.id;
    item.kind = source.kind;
    item.style = source.style;
    item.rect = Rect{origin.x + source.x * unitX, origin.y + source.y * unitY,
                     origin.x + (source.x + source.width) * unitX,
                     origin.y + (source.y + source.height) * unitY};
    item.length = copyText(item.text, itemTextCapacity, source.text);
    // The first edit item in resource order gets the initial focus.
    if (d->focus < 0 && source.kind == resources::DialogItemKind::edit) d->focus = i;
  }
  return runBox(*d);
}

// This only marks the box. runBox's loop sees the mark through topBoxEnded, and the box is closed
// and repainted there.
void endDialog(Dialog dialog, int result) {
  if (!validDialog(dialog)) return;
  dialog->ended = true;
  dialog->result = result;
}

void setDialogTitle(Dialog dialog, const char16_t* title) {
  if (!validDialog(dialog)) return;
  copyText(dialog->title, titleCapacity, title);
  // The title is stored even while hidden and is drawn with the box later. When shown, only the
  // title strip is redrawn, then any boxes above it are drawn over it again.
  if (!dialog->shown || !dialog->hasTitle) return;
  const Rect r = titleRect(*dialog);
  drawOnScreen(r, wholeScreen(), true, [&](SurfaceObject* s) { drawTitle(s, *dialog); });
  drawBoxesAbove(*dialog, r);
}

int dialogItemTextLength(Dialog dialog, int itemId) {
  const DialogItemState* item = findDialogItem(dialog, itemId);
  return item != nullptr ? item->length : 0;
}

int getDialogItemText(Dialog dialog, int itemId, char16_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  const DialogItemState* item = findDialogItem(dialog, itemId);
  return copyText(buffer, capacity, item != nullptr ? item->text : nullptr);
}

void setDialogItemText(Dialog dialog, int itemId, const char16_t* text) {
  DialogItemState* item = findDialogItem(dialog, itemId);
  if (item == nullptr) return;
  item->length = copyText(item->text, itemTextCapacity, text);
  // Converts the item pointer back to an index for showItem.
  const int index = static_cast<int>(item - dialog->items);
  showItem(*dialog, index);
  // showItem draws over everything in the item's area, so boxes stacked above are redrawn on top.
  if (dialog->shown) drawBoxesAbove(*dialog, item->rect);
}

void setDialogFocus(Dialog dialog, int itemId) {
  DialogItemState* item = findDialogItem(dialog, itemId);
  if (item == nullptr) return;
  moveFocus(*dialog, static_cast<int>(item - dialog->items));
}

int messageBox(Window, const char16_t* text, const char16_t* caption, unsigned) {
  DialogObject* d = takeDialog();
  if (d == nullptr) {
    setLastError(errorNotEnoughMemory);
    return 0;
  }
  d->procedure = messageBoxProcedure;
  d->hasTitle = caption != nullptr;
  copyText(d->title, titleCapacity, caption);

  // The text's lines first, measured, then the box around them.
  const int maxContent = screenWidth() - 2 * boxMargin - 2 - 2 * boxPadding;
  // The title sits within titlePadding and the text within boxPadding, so this content width lets
  // the whole title fit. The result is never less than minBoxContent.
  int widest = d->hasTitle ? textWidth(d->title, -1) + 2 * titlePadding - 2 * boxPadding : 0;
  if (widest < minBoxContent) widest = minBoxContent;
  if (text == nullptr) text = u"";
  core::TextLine wrapped[maxDialogItems - 1];
  int lines = core::wrapText(text, maxContent, wrapped, maxDialogItems - 1);
  // The count is capped at the wrapped array's size in case wrapText reports more lines than it
  // stored; extra text is dropped.
  if (lines > maxDialogItems - 1) lines = maxDialogItems - 1;
  for (int i = 0; i < lines; ++i) {
    DialogItemState& item = d->items[d->itemCount++];
    item.id = -1;
    item.kind = resources::DialogItemKind::label;
    item.length = copyText(item.text, itemTextCapacity, text + wrapped[i].start, wrapped[i].length);
    const int w = textWidth(item.text, item.length);
    if (w > widest) widest = w;
  }
  if (widest > maxContent) widest = maxContent;
  const int width = 2 + 2 * boxPadding + widest;
  // The three paddings are above the text, between text and button, and below the button; 2 is the
  // top and bottom border.
  const int height = 2 + (d->hasTitle ? titleHeight : 0) + 3 * boxPadding +
                     lines * glyphs::lineHeight + boxButtonHeight;
  const int areaBottom = screenHeight() - core::menuBarReserved();
  int left = (screenWidth() - width) / 2;
  // The box is centred on the whole screen, then lifted above the menu bar. The top bar wins if
  // the box is too tall for both.
  int top = (screenHeight() - height) / 2;
  if (top + height > areaBottom) top = areaBottom - height;
  if (top < topBarHeight) top = topBarHeight;
  if (left < 0) left = 0;
  d->frame = Rect{left, top, left + width, top + height};

  const Point origin = bodyOrigin(*d);
  // Line rects can only be placed now that the frame, and so the origin, is known.
  for (int i = 0; i < lines; ++i) {
    const int y = origin.y + boxPadding + i * glyphs::lineHeight;
    d->items[i].rect =
        Rect{origin.x + boxPadding, y, origin.x + boxPadding + widest, y + glyphs::lineHeight};
  }
  DialogItemState& ok = d->items[d->itemCount++];
  ok.id = messageBoxOkId;
  ok.kind = resources::DialogItemKind::button;
  // Both styles are set, so Enter and Escape each press OK.
  ok.style = resources::itemStyle::defaultButton | resources::itemStyle::cancelButton;
  const int okLeft = d->frame.left + (width - boxButtonWidth) / 2;
  // The 1 is the bottom border, and the button sits boxPadding above it.
  const int okTop = d->frame.bottom - 1 - boxPadding - boxButtonHeight;
  ok.rect = Rect{okLeft, okTop, okLeft + boxButtonWidth, okTop + boxButtonHeight};
  ok.length = copyText(ok.text, itemTextCapacity, u"OK");
  // The result is dropped: once a slot was found this always returns 1.
  runBox(*d);
  return 1;
}

}  // namespace platform
