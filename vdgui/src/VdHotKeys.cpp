// Key names, hot-key sequences, the keyboard state and the hot-key trial.
// Codes are Windows virtual-key codes, as the hot-key field stores them; the
// X11 parts translate them to X key symbols.
#include "VdApi.h"

#include <QDebug>
#include <QGuiApplication>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

namespace {

// Pairs a key name with its virtual-key code; also used for the modifier list in
// keySequenceToUints.
struct KeyName
{
    const char *name;
    UINT code;
};

// Names without a regular run of codes; digits, letters, numpad digits and
// function keys are computed.
const KeyName kKeyNames[] = {
    { "Shift", 16 },        { "Ctrl", 17 },       { "Alt", 18 },           { "Win", 91 },
    { "Backspace", 8 },     { "Tab", 9 },         { "Clear", 12 },         { "Return", 13 },
    { "Pause", 19 },        { "CapsLock", 20 },   { "Escape", 27 },        { "Space", 32 },
    { "PageUp", 33 },       { "PageDown", 34 },   { "End", 35 },           { "Home", 36 },
    { "Left", 37 },         { "Up", 38 },         { "Right", 39 },         { "Down", 40 },
    { "Select", 41 },       { "Print", 44 },      { "Insert", 45 },        { "Delete", 46 },
    { "Help", 47 },         { "Asterisk", 106 },  { "Plus", 107 },         { "Minus", 109 },
    { "Period", 110 },      { "Slash", 111 },     { "NumLock", 144 },      { "ScrollLock", 145 },
    { "Semicolon", 186 },   { "Equal", 187 },     { "Comma", 188 },        { "AsciiTilde", 192 },
    { "BracketLeft", 219 }, { "Backslash", 220 }, { "BracketRight", 221 },
};

// Removes the first part equal to name; true when there was one.
bool takePart(QStringList &parts, const QString &name)
{
    // The match is exact and case-sensitive, so "ctrl" is not taken as "Ctrl".
    const int index = parts.indexOf(name);
    if (index < 0)
        return false;
    // One occurrence goes per call, so a repeated name stays behind in parts.
    parts.removeAt(index);
    return true;
}

// Turns a virtual-key code into the X key symbol used for the trial grab. Each code in kKeyNames
// has a case here; a name added there needs one too, or hotkeyRegisterTest accepts the key without
// trying it.
KeySym keySymOf(UINT code)
{
    if (code >= 48 && code <= 57)
        return XK_0 + (code - 48);
    // The lower-case symbols are the unshifted ones; Shift travels separately in the modifier
    // mask. Code 67 gives XK_a + 2, which is XK_c.
    if (code >= 65 && code <= 90)
        return XK_a + (code - 65);
    if (code >= 96 && code <= 105)
        return XK_KP_0 + (code - 96);
    // F1 to F24 have consecutive symbols: code 116 gives XK_F1 + 4, which is XK_F5.
    if (code >= 112 && code <= 135)
        return XK_F1 + (code - 112);
    switch (code) {
    case 8:
        return XK_BackSpace;
    case 9:
        return XK_Tab;
    case 12:
        return XK_Clear;
    case 13:
        return XK_Return;
    case 16:
        return XK_Shift_L;
    case 17:
        return XK_Control_L;
    case 18:
        return XK_Alt_L;
    case 19:
        return XK_Pause;
    case 20:
        return XK_Caps_Lock;
    case 27:
        return XK_Escape;
    case 32:
        return XK_space;
    case 33:
        return XK_Prior;
    case 34:
        return XK_Next;
    case 35:
        return XK_End;
    case 36:
        return XK_Home;
    case 37:
        return XK_Left;
    case 38:
        return XK_Up;
    case 39:
        return XK_Right;
    case 40:
        return XK_Down;
    case 41:
        return XK_Select;
    case 44:
        return XK_Print;
    case 45:
        return XK_Insert;
    case 46:
        return XK_Delete;
    case 47:
        return XK_Help;
    case 91:
        return XK_Super_L;
    case 106:
        return XK_KP_Multiply;
    case 107:
        return XK_KP_Add;
    case 109:
        return XK_KP_Subtract;
    case 110:
        return XK_KP_Decimal;
    case 111:
        return XK_KP_Divide;
    case 144:
        return XK_Num_Lock;
    case 145:
        return XK_Scroll_Lock;
    case 186:
        return XK_semicolon;
    case 187:
        return XK_equal;
    case 188:
        return XK_comma;
    case 192:
        return XK_grave;
    case 219:
        return XK_bracketleft;
    case 220:
        return XK_backslash;
    case 221:
        return XK_bracketright;
    default:
        // Code 0, the result for an unknown name, ends here as well.
        return NoSymbol;
    }
}

// Set by the error handler while a trial grab is made; X errors arrive on the
// calling thread inside XSync, and the mutex keeps trials from overlapping.
std::mutex gTrialMutex;
bool gGrabRefused = false;

// Stands in for Xlib's default handler, which would print the error and end the process when a
// grab is refused.
int grabErrorHandler(Display *, XErrorEvent *error)
{
    // BadAccess means that another client already holds this key and modifier combination.
    if (error->error_code == BadAccess || error->error_code == BadValue)
        gGrabRefused = true;
    // Xlib ignores the value returned.
    return 0;
}

} // namespace

// Gives the code for one key name, or 0 when the name is unknown. Names are case-sensitive: "A"
// gives 65, "a" gives 0.
UINT VdApi::keyNameToUint(QString key)
{
    if (key.size() == 1) {
        const QChar c = key.at(0);
        // Digits and capital letters have their character code as virtual-key code.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return UINT(c.unicode());
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return UINT(c.unicode());
    }
    // Seven characters of prefix and one digit: "Numpad_3" gives 96 + 3 = 99.
    if (key.startsWith(QLatin1String("Numpad_")) && key.size() == 8) {
        const QChar c = key.at(7);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return 96 + UINT(c.unicode() - '0');
    }
    // A lone "F" has been handled above as a letter, so at least one digit must follow here.
    if (key.startsWith(QLatin1Char('F')) && key.size() >= 2 && key.size() <= 3
        && key.at(1) != QLatin1Char('0')) {
        bool ok = false;
        const int n = key.midRef(1).toInt(&ok);
        // Comparing with the number written back rejects spellings that toInt accepts but that are
        // not key names, such as "F+5". "F12" gives 111 + 12 = 123.
        if (ok && n >= 1 && n <= 24 && key.midRef(1) == QString::number(n))
            return 111 + UINT(n);
    }
    for (const KeyName &entry : kKeyNames) {
        if (key == QLatin1String(entry.name))
            return entry.code;
    }
    return 0;
}

// The inverse of keyNameToUint: both use the same ranges and the same table, so a change to one
// needs the matching change in the other. A code without a name gives an empty string.
QString VdApi::uintToKeyName(UINT key)
{
    if (key >= 48 && key <= 57)
        return QString::number(key - 48);
    if (key >= 65 && key <= 90)
        return QString(QChar(char16_t(key)));
    if (key >= 112 && key <= 135)
        return QLatin1Char('F') + QString::number(key - 111);
    if (key >= 96 && key <= 105)
        return QStringLiteral("Numpad_") + QString::number(key - 96);
    for (const KeyName &entry : kKeyNames) {
        if (entry.code == key)
            return QLatin1String(entry.name);
    }
    return QString();
}

// Splits a sequence into modifier codes and one normal key. "Alt+Ctrl+F5" puts 17 and 18 in the
// first two places of funcKeys and 116 in normalKey. Places that are not needed keep their old
// contents, so the caller must set both outputs beforehand.
void VdApi::keySequenceToUints(QString keySequence, std::vector<UINT> &funcKeys, UINT &normalKey)
{
    if (keySequence.isEmpty())
        return;
    QStringList parts = keySequence.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    // This order, not the order in the string, decides the order of the codes in funcKeys.
    static const KeyName modifiers[] = { { "Ctrl", 17 }, { "Shift", 16 }, { "Alt", 18 }, { "Win", 91 } };
    size_t n = 0;
    for (const KeyName &modifier : modifiers) {
        if (takePart(parts, QLatin1String(modifier.name))) {
            // The caller's vector is not resized: it has room for four codes.
            if (n < funcKeys.size())
                funcKeys[n] = modifier.code;
            ++n;
        }
    }
    // With the modifiers removed, one part may remain. If none or several remain, normalKey is
    // left as it was.
    if (parts.size() == 1)
        normalKey = keyNameToUint(parts.first());
    else if (parts.size() > 1)
        qDebug() << "normal key num error!";
}

// Builds the text from packed codes, where funKey carries up to two modifiers, one in each 16-bit
// half. With 17 in the high half, 16 in the low half and normalKey 65 the result is
// "Ctrl+Shift+A".
QString VdApi::keyUintsToSequence(UINT &funKey, UINT &normalKey)
{
    const UINT codes[] = { funKey >> 16, funKey & 0xFFFF, normalKey };
    QString sequence;
    for (UINT code : codes) {
        // Zero marks an unused place and must not leave a stray plus sign.
        if (code == 0)
            continue;
        if (!sequence.isEmpty())
            sequence += QLatin1Char('+');
        sequence += uintToKeyName(code);
    }
    return sequence;
}

// Asks the X server over a connection of its own, opened and closed within the call. Without an X
// display the answer is false.
bool VdApi::getCapsLockStatus()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Bool on = False;
    const Atom capsLock = XInternAtom(display, "Caps Lock", False);
    int index = 0;
    // The return value tells whether the indicator exists; its state comes back in on.
    bool found = XkbGetNamedIndicator(display, capsLock, &index, &on, nullptr, nullptr);
    if (!found) {
        // No indicator of that name: the locked Lock modifier says the same.
        XkbStateRec state;
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
            on = (state.locked_mods & LockMask) ? True : False;
    }
    XCloseDisplay(display);
    return on;
}

// Queries the window system for the present state, where keyboardModifiers would give the state as
// of the last event received.
bool VdApi::controlKeyPressed()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool VdApi::shiftKeyPressed()
{
    // A fresh query, as in controlKeyPressed.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// Finds out whether a hot key is free by grabbing it on the root window and letting it go at once.
// The grab is made on a separate connection, so a combination grabbed by this program through
// another connection counts as taken too. True also covers the cases where nothing could be tried:
// an empty sequence, no display, or no usable key.
bool VdApi::hotkeyRegisterTest(QString keySequenceString)
{
    if (keySequenceString.isEmpty())
        return true;
    QStringList parts = keySequenceString.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    unsigned int modifiers = 0;
    if (takePart(parts, QStringLiteral("Shift")))
        modifiers |= ShiftMask;
    if (takePart(parts, QStringLiteral("Ctrl")))
        modifiers |= ControlMask;
    // By the usual X modifier mapping, Alt is Mod1 and the Win key is Mod4.
    if (takePart(parts, QStringLiteral("Alt")))
        modifiers |= Mod1Mask;
    if (takePart(parts, QStringLiteral("Win")))
        modifiers |= Mod4Mask;
    UINT code = 0;
    for (const QString &part : qAsConst(parts))
        code |= keyNameToUint(part);

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return true;
    bool accepted = true;
    const KeySym sym = keySymOf(code);
    // XKeysymToKeycode also gives 0 for a symbol that the current keyboard does not have.
    const KeyCode keyCode = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    // A combination without a key X knows cannot collide with another grab.
    if (keyCode != 0) {
        std::lock_guard<std::mutex> lock(gTrialMutex);
        // Flushes out errors of earlier requests before the handler is changed, so that they are
        // not taken for a refusal.
        XSync(display, False);
        gGrabRefused = false;
        // The handler applies to the whole process, not to this display, so the previous one must
        // be put back below.
        XErrorHandler previous = XSetErrorHandler(grabErrorHandler);
        const Window root = DefaultRootWindow(display);
        XGrabKey(display, keyCode, modifiers, root, False, GrabModeAsync, GrabModeAsync);
        // XGrabKey merely queues the request. Waiting for the server here makes sure a refusal has
        // arrived before the flag is read.
        XSync(display, False);
        accepted = !gGrabRefused;
        if (accepted)
            XUngrabKey(display, keyCode, modifiers, root);
        // The release must be processed while the trial handler is still in place.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(display);
    return accepted;
}
