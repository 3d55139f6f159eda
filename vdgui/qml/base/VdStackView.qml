import QtQuick 2.12

// A stack of pages (its children): one is shown, changes cross-fade or slide.
Item {
    id: root
    property int currentIndex: -1
    property bool animate: true
    property int animationDuration: 400
    property Item exitItem: null
    property Item enterItem: null
    property var slideTransition: slide
    property var opcacityTransition: fade
    property var animateTransition: opcacityTransition

    property var __pages: []
    property Item __shown: null
    property bool __completed: false
    readonly property int pageCount: __pages.length

    clip: true

    function isItemAdded(item) {
        return __pages.indexOf(item) >= 0
    }
    // Pages are added as children; nothing to do here.
    function addItem(item) {
    }
    function clear() {
        for (var i = 0; i < __pages.length; ++i)
            __pages[i].destroy()
        __pages = []
        __shown = null
        exitItem = null
        enterItem = null
    }

    function __collect() {
        var pages = __pages
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (pages.indexOf(child) >= 0)
                continue
            child.visible = false
            child.width = Qt.binding(function() { return root.width })
            child.height = Qt.binding(function() { return root.height })
            pages.push(child)
        }
        __pages = pages
    }

    function __show(index) {
        var page = __pages[index]
        if (!page)
            return
        if (__shown === null) {
            page.x = 0
            page.y = 0
            page.opacity = 1
            page.visible = true
            __shown = page
            enterItem = page
            return
        }
        if (page === __shown)
            return
        if (animateTransition.running)
            animateTransition.complete()
        exitItem = __shown
        enterItem = page
        __shown = page
        animateTransition.forward = __pages.indexOf(enterItem) > __pages.indexOf(exitItem)
        enterItem.visible = true
        animateTransition.start()
        if (!animate)
            animateTransition.complete()
    }

    function __finish() {
        if (exitItem && exitItem !== __shown) {
            exitItem.visible = false
            exitItem.opacity = 1
            exitItem.x = 0
        }
    }

    onChildrenChanged: __collect()
    onCurrentIndexChanged: {
        if (__completed)
            __show(currentIndex)
    }
    Component.onCompleted: {
        __collect()
        __completed = true
        if (__pages.length === 0)
            return
        if (currentIndex === -1)
            currentIndex = 0
        else
            __show(currentIndex)
    }

    ParallelAnimation {
        id: fade
        property bool forward: true
        PropertyAction { target: root.enterItem; property: "x"; value: 0 }
        NumberAnimation { target: root.enterItem; property: "opacity"; from: 0; to: 1; duration: root.animationDuration }
        NumberAnimation { target: root.exitItem; property: "opacity"; from: 1; to: 0; duration: root.animationDuration }
        onStopped: root.__finish()
    }
    ParallelAnimation {
        id: slide
        property bool forward: true
        PropertyAction { target: root.enterItem; property: "opacity"; value: 1 }
        NumberAnimation {
            target: root.enterItem; property: "x"; duration: root.animationDuration
            from: slide.forward ? root.width : -root.width; to: 0
        }
        NumberAnimation {
            target: root.exitItem; property: "x"; duration: root.animationDuration
            from: 0; to: slide.forward ? -root.width : root.width
        }
        onStopped: root.__finish()
    }
}
