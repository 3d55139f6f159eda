import QtQuick 2.12

// A stack of named pages, each name on it at most once.
//
// Lookup: `pages` maps a name to its QML file, relative to `baseUrl`
// ("qrc:/qml/" by default), e.g. { "EquipView": "EquipView/EquipView.qml" }.
// Only names in the map can be pushed; the file is compiled once per name.
//
// addStack(name, properties) creates the page with these initial properties
// over the whole stack, above the pages already there, and returns it (null
// when the name is on the stack already, unknown or fails to load). A page
// that declares `property var stackView` gets this stack in it. After every
// push and pop the page on top has its init() called, when it has one.
// pop() destroys the top page, clearStack() all of them.
Item {
    id: root

    property var pages: ({})
    property string baseUrl: "qrc:/qml/"
    readonly property alias depth: d.depth
    readonly property alias currentName: d.currentName
    readonly property alias currentItem: d.currentItem

    signal pushed(string name, Item page)
    signal popped(string name)

    QtObject {
        id: d
        property var names: []
        property var items: []
        property var components: ({})
        property int depth: 0
        property string currentName: ""
        property Item currentItem: null

        function update() {
            depth = items.length
            currentName = depth > 0 ? names[depth - 1] : ""
            currentItem = depth > 0 ? items[depth - 1] : null
        }

        function component(name) {
            if (components[name] !== undefined)
                return components[name]
            var file = root.pages[name]
            if (file === undefined || file === "") {
                console.warn("CommonStackView: no page named", name)
                return null
            }
            var made = Qt.createComponent(root.baseUrl + file)
            if (made.status !== Component.Ready) {
                console.warn("CommonStackView:", name, made.errorString())
                return null
            }
            components[name] = made
            return made
        }

        function initTop() {
            var top = currentItem
            if (top && typeof top.init === "function")
                top.init()
        }
    }

    function contains(name) {
        return d.names.indexOf(name) >= 0
    }

    function find(name) {
        var i = d.names.indexOf(name)
        return i >= 0 ? d.items[i] : null
    }

    function addStack(name, properties) {
        if (contains(name))
            return null
        var made = d.component(name)
        if (!made)
            return null
        var page = made.createObject(root, properties ? properties : {})
        if (!page) {
            console.warn("CommonStackView: cannot create", name, made.errorString())
            return null
        }
        page.anchors.fill = root
        page.z = d.items.length
        if ("stackView" in page)
            page.stackView = root
        d.names.push(name)
        d.items.push(page)
        d.update()
        pushed(name, page)
        d.initTop()
        return page
    }

    function pop() {
        if (d.items.length === 0)
            return
        var name = d.names.pop()
        var page = d.items.pop()
        d.update()
        page.visible = false
        page.destroy()
        popped(name)
        d.initTop()
    }

    function clearStack() {
        while (d.items.length > 0) {
            var name = d.names.pop()
            var page = d.items.pop()
            page.visible = false
            page.destroy()
            d.update()
            popped(name)
        }
    }
}
