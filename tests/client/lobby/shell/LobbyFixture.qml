import QtQuick 2.12
import QtTest 1.12

// Shared steps of the shell suites: a frame of a given size, signing in and
// out, and finding and clicking named items.
TestCase {
    id: fixture
    when: windowShown
    // A test case is hidden by default; the frame inside it must show.
    visible: true
    width: 1920
    height: 1080

    property var frame: null

    function makeFrame(w, h) {
        ConfigRig.fresh()
        var component = Qt.createComponent("qrc:/qml/MainFrame.qml")
        verify(component.status === Component.Ready, component.errorString())
        frame = createTemporaryObject(component, fixture, { "width": w, "height": h })
        verify(frame !== null)
        return frame
    }

    function lobby() {
        return frame.mainWindowItem()
    }

    // Signs in and waits until the lobby view's start chain has run once.
    // Unless keepGuide, a feature guide that came up is clicked away.
    function signIn(keepGuide) {
        AccountMgr.loginStateChanged(true)
        tryVerify(function() { return lobby() !== null }, 5000, "lobby view loaded")
        tryVerify(function() { return lobby().updateInited }, 5000, "start chain ran")
        var guide = findChild(lobby(), "featureGuideView")
        if (!keepGuide && guide.visible)
            mouseClick(guide)
    }

    function signOut() {
        AccountMgr.loginStateChanged(false)
        tryVerify(function() { return lobby() === null }, 5000, "sign-in views back")
    }

    function named(name, root) {
        var item = findChild(root === undefined ? frame : root, name)
        verify(item !== null, "no item " + name)
        return item
    }

    // Clicks the item named `name` that is visible (popups share names).
    function clickNamed(name, root) {
        var item = visibleNamed(root === undefined ? frame : root, name)
        verify(item !== null, "no visible item " + name)
        // Rows and columns place their children when they are polished.
        for (var p = item.parent; p; p = p.parent)
            tryVerify(function() { return !isPolishScheduled(p) }, 2000, "laid out")
        mouseClick(item)
    }

    function visibleNamed(root, name) {
        if (!root)
            return null
        if (root.objectName === name && isShown(root))
            return root
        var kids = root.children
        for (var i = 0; i < kids.length; ++i) {
            var found = visibleNamed(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function isShown(item) {
        for (var p = item; p; p = p.parent) {
            if (!p.visible)
                return false
        }
        return true
    }
}
