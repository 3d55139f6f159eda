import QtQuick 2.12

// The lobby as the account screens need it, until the lobby window lands:
// the frame that switches between the sign-in screens and the lobby on
// loginStateChanged, its new-user flag and name plate (mainFrame), and the
// popup stack (viewContainer).
Item {
    id: mainFrame
    objectName: "mainFrame"
    width: 1920 * Zoom
    height: 1080 * Zoom
    property bool isNewUser: false
    property var userInfo: ({ "nickName": "" })
    property bool signedIn: false

    Loader {
        objectName: "accountLoader"
        anchors.fill: parent
        active: !mainFrame.signedIn
        source: "qrc:/qml/AccountView/AccountView.qml"
    }

    Rectangle {
        objectName: "lobbyStandIn"
        anchors.fill: parent
        visible: mainFrame.signedIn
        color: "#cfe8ff"
        Text {
            objectName: "namePlate"
            anchors.centerIn: parent
            text: mainFrame.userInfo.nickName
            font.pixelSize: 64
        }
    }

    Item {
        id: viewContainer
        objectName: "viewContainer"
        anchors.fill: parent
        property var entries: []
        readonly property int depth: entries.length
        property var files: ({ "AccountInfoView": "qrc:/qml/AccountInfoView/AccountInfoView.qml" })

        function addStack(name, properties) {
            for (var i = 0; i < entries.length; ++i) {
                if (entries[i].name === name)
                    return null
            }
            var component = Qt.createComponent(files[name])
            if (component.status !== Component.Ready) {
                console.warn(component.errorString())
                return null
            }
            var item = component.createObject(viewContainer, properties || {})
            var list = entries.slice()
            list.push({ "name": name, "item": item })
            entries = list
            if (typeof item.init === "function")
                Qt.callLater(item.init)
            return item
        }
        function pop() {
            if (entries.length === 0)
                return
            var list = entries.slice()
            list.pop().item.destroy()
            entries = list
        }
        function clear() {
            while (entries.length > 0)
                pop()
        }
        // The account information with the test's popups.
        function openAccountInfo() {
            return addStack("AccountInfoView", { "pages": {
                "accountInfoShowView": "qrc:/qml/AccountInfoView/AccountInfoShowView.qml",
                "accountInfoEditView": "qrc:/qml/AccountInfoView/AccountInfoEditView.qml",
                "QrcodePopup": "qrc:/tst_accountviews/QrcodeStandIn.qml",
                "LogoutView": "qrc:/tst_accountviews/LogoutStandIn.qml" } })
        }
    }

    Connections {
        target: AccountMgr
        function onLoginStateChanged(bLogin) {
            if (!bLogin)
                viewContainer.clear()
            mainFrame.signedIn = bLogin
            if (bLogin)
                AccountMgr.GetUserInfo()
        }
        function onUserInfoChanged() {
            AccountMgr.GetUserInfo()
        }
        function onResponseGetUserInfo(code, error, result) {
            if (code === 0)
                mainFrame.userInfo = { "nickName": JSON.parse(result).studentInfo.nickName }
        }
    }
}
