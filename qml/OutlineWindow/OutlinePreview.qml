import QtQuick 2.12
import "../base"
import "../common"
import "OutlineRules.js" as Rules

// The preview: one item at a time (showModel 0), then the result (1).
Item {
    id: root
    objectName: "outlinePreview"
    anchors.fill: parent

    property var preview: outline.objPreview && outline.objPreview.preview ? outline.objPreview.preview : ({})
    property var items: preview.wordsAndOthers || []
    property int itemCount: preview.translationMapNum || 0
    property int currentIndex: 0
    property int showModel: 0

    function cleanAll() {
        messageOverlay.clean()
        itemLoader.sourceComponent = undefined
        resultLoader.sourceComponent = undefined
    }
    function showItem(n) {
        cleanAll()
        showModel = 0
        currentIndex = n
        itemLoader.sourceComponent = itemComponent
        var item = items[n] || {}
        OutlineWindow.inPreview = true
        OutlineWindow.currentPreview_prepare_index = n
        OutlineWindow.currentPreview_prepare_map_id = item.courseMapId || 0
        OutlineWindow.currentPreview_question_type = item.type || 0
    }
    function nextItem() {
        if (currentIndex < itemCount - 1) {
            showItem(currentIndex + 1)
            return
        }
        messageOverlay.showMessageBox(true, "loading", "加载中...")
        OutlineWindow.GetPreviewScore(preview.previewCourseId || 0)
    }
    function showResult(answer) {
        cleanAll()
        showModel = 1
        var texts = ""
        for (var i = 0; i < itemCount && i < items.length; ++i)
            texts += items[i].enContent + "\n" + items[i].zhContent + "\n"
        outline.objPreview.previewNum = answer.previewNum || 0
        resultLoader.setSource("OutlinePreviewResult.qml", {
            stars: Rules.getShowScore(answer.recentlyAverageScore),
            texts: texts,
            audio: answer.fullAudioFileUrl || ""
        })
    }

    Component.onCompleted: {
        showItem(0)
        OutlineWindow.doEnterPreviewActionRecord()
    }

    Connections {
        target: OutlineWindow
        function onResponseGetPreviewScore(code, error, result) {
            if (code === 0) {
                var answer = {}
                try {
                    answer = JSON.parse(result)
                } catch (e) {
                }
                messageOverlay.clean()
                root.showResult(answer)
            } else {
                messageOverlay.showMessageBox(true, "error", error)
            }
        }
    }

    Component {
        id: itemComponent
        OutlinePreviewItem {
            message: messageOverlay
            property var item: root.items[root.currentIndex] || {}
            itemType: item.type || 0
            modelSound: item.audioFileUrl || ""
            picture: item.imgFileUrl || ""
            enText: item.enContent || ""
            zhText: item.zhContent || ""
            courseMapId: item.courseMapId || 0
            last: root.currentIndex === root.itemCount - 1
            onNext: root.nextItem()
        }
    }
    Loader {
        id: itemLoader
        anchors.fill: parent
    }
    Loader {
        id: resultLoader
        anchors.fill: parent
        Connections {
            target: resultLoader.item
            ignoreUnknownSignals: true
            function onAgain() {
                root.showItem(0)
                OutlineWindow.doEnterPreviewActionRecord()
            }
            function onDone() {
                OutlineWindow.doLeavePreviewActionRecord(0)
                OutlineWindow.Offline()
            }
            function onPlayerError() {
                messageOverlay.showMessageBox(true, "error", "网络好像有点问题，请检查网络后重试~")
            }
        }
    }

    BackButton {
        text: outline.topic
        onClicked: {
            if (root.showModel === 1) {
                OutlineWindow.doLeavePreviewActionRecord(0)
                outline.showContent()
                return
            }
            if (itemLoader.item)
                itemLoader.item.stopAllSound()
            confirm.visible = true
        }
    }

    OutlineMessage {
        id: messageOverlay
    }

    // Leaving an unfinished preview asks first.
    CommonPopup {
        id: confirm
        objectName: "leaveConfirm"
        visible: false
        anchors.fill: parent
        style_size: 0
        style_close: 1
        style_btn: 3
        text: "退出后预习进度不会保存哦!\n确认退出?"
        onSignalClickYes: {
            confirm.visible = false
            OutlineWindow.doLeavePreviewActionRecord(10008)
            outline.showContent()
        }
        onSignalClickNo: confirm.visible = false
        onSignalClickClose: confirm.visible = false
    }
}
