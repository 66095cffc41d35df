// The Scintilla edit-base widget of the program's text editors: raw messages through send(), one
// notify() signal carrying a notification record, a find over the search target, text ranges,
// and no drops. Built on the system's QsciScintillaBase.
#pragma once

// The program builds without the Qt keywords; the QScintilla header is written with them.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintillabase.h>
#undef signals
#undef slots

#include <QtCore/QByteArray>

#include <cstdint>

// Notification codes, as Scintilla numbers them. They live at namespace scope because inside a
// class derived from QsciScintillaBase the same names are its signals: write ::SCN_MODIFIED there.
inline constexpr unsigned int SCN_STYLENEEDED = 2000;
inline constexpr unsigned int SCN_CHARADDED = 2001;
inline constexpr unsigned int SCN_SAVEPOINTREACHED = 2002;
inline constexpr unsigned int SCN_SAVEPOINTLEFT = 2003;
inline constexpr unsigned int SCN_MODIFYATTEMPTRO = 2004;
inline constexpr unsigned int SCN_DOUBLECLICK = 2006;
inline constexpr unsigned int SCN_UPDATEUI = 2007;
inline constexpr unsigned int SCN_MODIFIED = 2008;
inline constexpr unsigned int SCN_MACRORECORD = 2009;
inline constexpr unsigned int SCN_MARGINCLICK = 2010;
inline constexpr unsigned int SCN_NEEDSHOWN = 2011;
inline constexpr unsigned int SCN_PAINTED = 2013;
inline constexpr unsigned int SCN_USERLISTSELECTION = 2014;
inline constexpr unsigned int SCN_URIDROPPED = 2015;
inline constexpr unsigned int SCN_DWELLSTART = 2016;
inline constexpr unsigned int SCN_DWELLEND = 2017;
inline constexpr unsigned int SCN_ZOOM = 2018;
inline constexpr unsigned int SCN_HOTSPOTCLICK = 2019;
inline constexpr unsigned int SCN_HOTSPOTDOUBLECLICK = 2020;
inline constexpr unsigned int SCN_CALLTIPCLICK = 2021;
inline constexpr unsigned int SCN_AUTOCSELECTION = 2022;
inline constexpr unsigned int SCN_INDICATORCLICK = 2023;
inline constexpr unsigned int SCN_INDICATORRELEASE = 2024;
inline constexpr unsigned int SCN_AUTOCCANCELLED = 2025;
inline constexpr unsigned int SCN_AUTOCCHARDELETED = 2026;
inline constexpr unsigned int SCN_HOTSPOTRELEASECLICK = 2027;
inline constexpr unsigned int SCN_FOCUSIN = 2028;
inline constexpr unsigned int SCN_FOCUSOUT = 2029;
inline constexpr unsigned int SCN_AUTOCCOMPLETED = 2030;
inline constexpr unsigned int SCN_MARGINRIGHTCLICK = 2031;
inline constexpr unsigned int SCN_AUTOCSELECTIONCHANGE = 2032;

// One notification. Fields a notification does not carry are 0 (text null).
struct SCNotification {
    struct {
        void* hwndFrom = nullptr;
        std::uintptr_t idFrom = 0;
        unsigned int code = 0;
    } nmhdr;
    int position = 0;
    int ch = 0;
    int modifiers = 0;
    int modificationType = 0;
    const char* text = nullptr; // SCN_MODIFIED: the inserted or deleted bytes, not terminated
    int length = 0;
    int linesAdded = 0;
    int line = 0;
    int foldLevelNow = 0;
    int foldLevelPrev = 0;
    int margin = 0;
    int x = 0;
    int y = 0;
    int token = 0;
    int annotationLinesAdded = 0;
    int updated = 0;
};

// Beware of lengths: SCI_GETTEXT and SCI_GETCURLINE count the terminating zero in their length
// argument. Measured with the system's QScintilla 2.13.3: after SCI_SETTEXT "abc",
// SCI_GETTEXT with the length SCI_GETLENGTH (3) returns "ab"; with length + 1 it returns "abc".
// Always pass the byte count + 1 and a buffer of that size.
class ScintillaEditBase : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit ScintillaEditBase(QWidget* parent = nullptr);
    ~ScintillaEditBase() override;

    // Sends a raw message; pointers travel in lParam as integers.
    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0) const;

    // Searches `text` (bytes of the document's encoding) between the positions start and end
    // with the SCFIND_ flags; the search runs backward when start > end. Returns the position of
    // the match and sets *matchEnd to its end (when given), or returns -1 and leaves *matchEnd.
    // The target range is changed by the search.
    long findText(long start, long end, const QByteArray& text, int flags,
                  long* matchEnd = nullptr) const;

    // The bytes from cpMin up to (not including) cpMax; empty for an empty or inverted range.
    // Positions are clamped to the document.
    QByteArray textRange(long cpMin, long cpMax) const;

Q_SIGNALS:
    // Every notification of the widget, one call each. The record lives only during the call.
    void notify(SCNotification* notification);

protected:
    // Drags and drops are ignored, also when delivered straight to the viewport.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void emitNotify(SCNotification& n);
    void connectNotifications();
};
