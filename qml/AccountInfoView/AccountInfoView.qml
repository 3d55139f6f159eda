import QtQuick 2.12
import "../base"

// The account information screens: a dimmed backdrop over the lobby and the
// page stack "accountInfo" with the information page, the name editor and the
// shared popups. A page key is pushed only when no page with that key is on
// the stack; a pushed page's init() runs once it is in place.
Item {
    id: container
    objectName: "AccountInfoView"
    property string stackid: "AccountInfoView"
    // Page key to its QML file.
    property var pages: ({
        "accountInfoShowView": "qrc:/qml/AccountInfoView/AccountInfoShowView.qml",
        "accountInfoEditView": "qrc:/qml/AccountInfoView/AccountInfoEditView.qml",
        "QrcodePopup": "qrc:/qml/popups/QrcodePopup.qml",
        "LogoutView": "qrc:/qml/popups/LogoutPopup.qml"
    })

    anchors.fill: parent

    function init() {
        accountInfo.addStack("accountInfoShowView", {})
    }

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.6
    }
    CvMouseFilter {}

    Item {
        id: accountInfo
        objectName: "accountInfoStack"
        anchors.fill: parent
        property var entries: [] // { name, item }
        readonly property int depth: entries.length

        function find(name) {
            for (var i = 0; i < entries.length; ++i) {
                if (entries[i].name === name)
                    return entries[i].item
            }
            return null
        }
        function addStack(name, properties) {
            if (find(name) !== null || !container.pages[name])
                return null
            var component = Qt.createComponent(container.pages[name])
            if (component.status !== Component.Ready) {
                console.warn("accountInfo: cannot load", name, component.errorString())
                return null
            }
            var item = component.createObject(accountInfo, properties || {})
            if (!item)
                return null
            item.objectName = item.objectName === "" ? name : item.objectName
            var list = entries.slice()
            list.push({ name: name, item: item })
            entries = list
            if (typeof item.init === "function")
                Qt.callLater(item.init)
            return item
        }
        function pop() {
            if (entries.length === 0)
                return
            var list = entries.slice()
            var top = list.pop()
            entries = list
            top.item.destroy()
        }
    }
}
