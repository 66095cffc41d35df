// The per-notification signals of QsciScintillaBase are folded into one notify() record here,
// so that a subclass handles every notification in one place.
#include "scintilla/src/scintillaeditbase.h"

#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QWidget>

#include <algorithm>

// Puts a message-style interface over QsciScintillaBase. Requests go down through SendScintilla,
// singly or as the short sequences that search and copy text. Notifications come up the other way:
// the constructor connects the base class's signals to lambdas, each of which fills a fresh record
// and hands it to emitNotify, which adds the sender and emits notify(). The class has no fields of
// its own, but a search leaves its target and flags behind in the editor.
ScintillaEditBase::ScintillaEditBase(QWidget* parent) : QsciScintillaBase(parent)
{
    // Text is never dropped into an editor: the viewport receives the drag events.
    setAcceptDrops(false);
    // The viewport is a widget with its own flag, so clearing the outer widget's flag does not
    // cover it.
    viewport()->setAcceptDrops(false);
    // Must run once per object: a second call would add a second set of connections and deliver
    // each notification twice.
    connectNotifications();
}

ScintillaEditBase::~ScintillaEditBase() = default;

long ScintillaEditBase::send(unsigned int msg, unsigned long wParam, long lParam) const
{
    // The argument types select the overload taking two integers. A pointer cast into lParam must
    // stay valid for the whole call.
    return SendScintilla(msg, wParam, lParam);
}

long ScintillaEditBase::findText(long start, long end, const QByteArray& text, int flags,
                                 long* matchEnd) const
{
    // The bounds are passed on unsorted because their order carries the direction: 15 to 0
    // searches backward.
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    // The flags persist in the editor, so they are set for each search; otherwise those of the
    // previous search would apply.
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    // The length is passed explicitly, so the search does not depend on a terminating zero in the
    // text.
    const long found = SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(text.size()),
                                     text.constData());
    if (found < 0)
        return -1;
    // A successful search moves the target onto the match, so the target's end is the match's end.
    // It is asked for rather than computed as found plus the text's size, because a regular
    // expression can match a different number of bytes.
    if (matchEnd)
        *matchEnd = SendScintilla(SCI_GETTARGETEND);
    return found;
}

QByteArray ScintillaEditBase::textRange(long cpMin, long cpMax) const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    // Both ends are clamped before they are compared, so a range wholly past the end collapses: 5
    // to 9 in a 3-byte document becomes 3 to 3. A cpMax of -1 becomes 0 here and does not mean the
    // end of the document.
    cpMin = std::clamp(cpMin, 0L, length);
    cpMax = std::clamp(cpMax, 0L, length);
    if (cpMax <= cpMin)
        return {};
    // The editor writes a terminating zero after the bytes, so the buffer needs one more: the
    // range 1 to 2 of "abc" takes 2 bytes.
    QByteArray bytes(static_cast<int>(cpMax - cpMin) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, cpMin, cpMax, bytes.data());
    // Removes that terminator, so the size equals cpMax - cpMin.
    bytes.chop(1);
    return bytes;
}

void ScintillaEditBase::dragEnterEvent(QDragEnterEvent* event)
{
    // The base handler is deliberately not called, so its own drag handling does not run.
    event->ignore();
}

void ScintillaEditBase::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void ScintillaEditBase::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void ScintillaEditBase::emitNotify(SCNotification& n)
{
    // Stored as a void pointer made from a ScintillaEditBase pointer; a receiver has to cast it
    // back to that same type.
    n.nmhdr.hwndFrom = this;
    // The record is a local of the calling lambda. Receivers need a direct connection and must
    // copy what they keep; a queued one would read a dead pointer.
    Q_EMIT notify(&n);
}

void ScintillaEditBase::connectNotifications()
{
    using Base = QsciScintillaBase;
    // Notifications without fields.
    const auto plain = [this](unsigned int code) {
        // The code is captured by value because the returned lambda outlives this call.
        return [this, code] {
            SCNotification n;
            n.nmhdr.code = code;
            emitNotify(n);
        };
    };
    // Notifications of a position and modifiers (hotspots, indicators).
    const auto positioned = [this](unsigned int code) {
        return [this, code](int position, int modifiers) {
            SCNotification n;
            n.nmhdr.code = code;
            n.position = position;
            n.modifiers = modifiers;
            emitNotify(n);
        };
    };
    // Margin clicks.
    const auto margin = [this](unsigned int code) {
        return [this, code](int position, int modifiers, int marginIndex) {
            SCNotification n;
            n.nmhdr.code = code;
            n.position = position;
            n.modifiers = modifiers;
            n.margin = marginIndex;
            emitNotify(n);
        };
    };
    // Dwell start and end.
    const auto dwell = [this](unsigned int code) {
        return [this, code](int position, int x, int y) {
            SCNotification n;
            n.nmhdr.code = code;
            n.position = position;
            n.x = x;
            n.y = y;
            emitNotify(n);
        };
    };

    connect(this, &Base::SCN_STYLENEEDED, this, [this](int position) {
        SCNotification n;
        n.nmhdr.code = ::SCN_STYLENEEDED;
        n.position = position;
        emitNotify(n);
    });
    connect(this, &Base::SCN_CHARADDED, this, [this](int ch) {
        SCNotification n;
        n.nmhdr.code = ::SCN_CHARADDED;
        n.ch = ch;
        emitNotify(n);
    });
    connect(this, &Base::SCN_SAVEPOINTREACHED, this, plain(::SCN_SAVEPOINTREACHED));
    connect(this, &Base::SCN_SAVEPOINTLEFT, this, plain(::SCN_SAVEPOINTLEFT));
    connect(this, &Base::SCN_MODIFYATTEMPTRO, this, plain(::SCN_MODIFYATTEMPTRO));
    connect(this, &Base::SCN_DOUBLECLICK, this, [this](int position, int line, int modifiers) {
        SCNotification n;
        n.nmhdr.code = ::SCN_DOUBLECLICK;
        n.position = position;
        n.line = line;
        n.modifiers = modifiers;
        emitNotify(n);
    });
    connect(this, &Base::SCN_UPDATEUI, this, [this](int updated) {
        SCNotification n;
        n.nmhdr.code = ::SCN_UPDATEUI;
        n.updated = updated;
        emitNotify(n);
    });
    connect(this, &Base::SCN_MODIFIED, this,
            [this](int position, int modificationType, const char* text, int length,
                   int linesAdded, int line, int foldNow, int foldPrev, int token,
                   int annotationLinesAdded) {
                SCNotification n;
                n.nmhdr.code = ::SCN_MODIFIED;
                n.position = position;
                n.modificationType = modificationType;
                // Only the pointer is passed on, not a copy of the bytes, so they must be read
                // during the call and with the length below.
                n.text = text;
                n.length = length;
                n.linesAdded = linesAdded;
                n.line = line;
                n.foldLevelNow = foldNow;
                n.foldLevelPrev = foldPrev;
                n.token = token;
                n.annotationLinesAdded = annotationLinesAdded;
                emitNotify(n);
            });
    connect(this, &Base::SCN_MACRORECORD, this,
            [this](unsigned int, unsigned long, void*) {
                SCNotification n;
                n.nmhdr.code = ::SCN_MACRORECORD;
                emitNotify(n);
            });
    connect(this, &Base::SCN_MARGINCLICK, this, margin(::SCN_MARGINCLICK));
    connect(this, &Base::SCN_MARGINRIGHTCLICK, this, margin(::SCN_MARGINRIGHTCLICK));
    connect(this, &Base::SCN_NEEDSHOWN, this, [this](int position, int length) {
        SCNotification n;
        n.nmhdr.code = ::SCN_NEEDSHOWN;
        n.position = position;
        n.length = length;
        emitNotify(n);
    });
    connect(this, &Base::SCN_PAINTED, this, plain(::SCN_PAINTED));
    // The signal has several signatures, so qOverload picks one. One connection is enough;
    // connecting another signature too could report a selection twice.
    connect(this, qOverload<const char*, int>(&Base::SCN_USERLISTSELECTION), this,
            [this](const char*, int) {
                SCNotification n;
                n.nmhdr.code = ::SCN_USERLISTSELECTION;
                emitNotify(n);
            });
    connect(this, &Base::SCN_URIDROPPED, this, plain(::SCN_URIDROPPED));
    connect(this, &Base::SCN_DWELLSTART, this, dwell(::SCN_DWELLSTART));
    connect(this, &Base::SCN_DWELLEND, this, dwell(::SCN_DWELLEND));
    connect(this, &Base::SCN_ZOOM, this, plain(::SCN_ZOOM));
    connect(this, &Base::SCN_HOTSPOTCLICK, this, positioned(::SCN_HOTSPOTCLICK));
    connect(this, &Base::SCN_HOTSPOTDOUBLECLICK, this, positioned(::SCN_HOTSPOTDOUBLECLICK));
    connect(this, &Base::SCN_HOTSPOTRELEASECLICK, this, positioned(::SCN_HOTSPOTRELEASECLICK));
    connect(this, &Base::SCN_CALLTIPCLICK, this, [this](int direction) {
        SCNotification n;
        n.nmhdr.code = ::SCN_CALLTIPCLICK;
        // The record has no field for a direction, so position carries it; it must not be used as
        // a document position here.
        n.position = direction;
        emitNotify(n);
    });
    connect(this, qOverload<const char*, int>(&Base::SCN_AUTOCSELECTION), this,
            [this](const char*, int position) {
                SCNotification n;
                n.nmhdr.code = ::SCN_AUTOCSELECTION;
                n.position = position;
                emitNotify(n);
            });
    connect(this, &Base::SCN_INDICATORCLICK, this, positioned(::SCN_INDICATORCLICK));
    connect(this, &Base::SCN_INDICATORRELEASE, this, positioned(::SCN_INDICATORRELEASE));
    connect(this, &Base::SCN_AUTOCCANCELLED, this, plain(::SCN_AUTOCCANCELLED));
    connect(this, &Base::SCN_AUTOCCHARDELETED, this, plain(::SCN_AUTOCCHARDELETED));
    connect(this, &Base::SCN_FOCUSIN, this, plain(::SCN_FOCUSIN));
    connect(this, &Base::SCN_FOCUSOUT, this, plain(::SCN_FOCUSOUT));
    connect(this, &Base::SCN_AUTOCCOMPLETED, this,
            [this](const char*, int position, int ch, int) {
                SCNotification n;
                n.nmhdr.code = ::SCN_AUTOCCOMPLETED;
                n.position = position;
                n.ch = ch;
                emitNotify(n);
            });
    // The position is the third argument here, whereas SCN_AUTOCCOMPLETED above has it second.
    connect(this, &Base::SCN_AUTOCSELECTIONCHANGE, this, [this](const char*, int, int position) {
        SCNotification n;
        n.nmhdr.code = ::SCN_AUTOCSELECTIONCHANGE;
        n.position = position;
        emitNotify(n);
    });
}
