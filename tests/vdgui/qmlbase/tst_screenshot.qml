import QtQuick 2.12
import QtTest 1.2
import "qrc:/qml/base"

// One page of components for review: button states, check boxes, a tooltip
// and Chinese text, grabbed into ShotFolder/qmlbase-page.png.
Rectangle {
    id: page
    width: 720
    height: 360
    color: "#fdf6ee"

    VdText { x: 20; y: 12; text: "按钮的四种状态"; fontIndex: "NewUi_7e482520" }
    Row {
        x: 20; y: 50; spacing: 20
        VdButton { id: normalButton; width: 0; height: 0; buttonImage: TestImages + "button.png"; text: "普通" }
        VdButton { id: hoverButton; width: 0; height: 0; buttonImage: TestImages + "button.png"; text: "悬停" }
        VdButton { width: 0; height: 0; buttonImage: TestImages + "button.png"; text: "选中"; checkable: true; checked: true }
        VdButton { width: 0; height: 0; buttonImage: TestImages + "button.png"; text: "禁用"; enabled: false }
    }
    VdText { x: 20; y: 110; text: "复选框"; fontIndex: "NewUi_7e482518" }
    Column {
        x: 20; y: 140; spacing: 10
        VdCheckBox { buttonImage: TestImages + "check8.png"; text: "未选中的选项"; fontIndex: "NewUi_7e482516" }
        VdCheckBox { buttonImage: TestImages + "check8.png"; text: "已选中的选项"; checked: true; fontIndex: "NewUi_7e482516" }
        VdCheckBox { buttonImage: TestImages + "check4a.png"; buttonImage2: TestImages + "check4b.png"; text: "两张图的复选框"; checked: true; fontIndex: "NewUi_7e482516" }
    }
    VdTooltipItem { id: tip; x: 360; y: 50; tooltipText: "这是一个提示" }
    VdCustomToolTip {
        x: 360; y: 100
        color: "#7e4825"
        text: "自定义提示：文字较长时会自动换行，宽度最多三百像素。"
    }
    VdTextButton { x: 360; y: 200; text: "查看课程详情"; font.pixelSize: 16; color: "#7e4825" }
    VdProgressBar { x: 360; y: 280; width: 240; height: 16; value: 0.4 }
    VdLabel { x: 20; y: 300; text: "Hello, 同学们！今天我们学习新单词。"; font.pixelSize: 18; color: "#393F57" }

    TestCase {
        name: "Screenshot"
        when: windowShown

        function test_page() {
            mouseMove(hoverButton, 30, 15)
            tryCompare(hoverButton, "stateIndex", 1)
            tryCompare(normalButton, "width", 60)
            wait(200)
            var image = grabImage(page)
            image.save(ShotFolder + "/qmlbase-page.png")
            // The buttons show their slices: normal red, hovered green.
            verify(Qt.colorEqual(image.pixel(20 + 5, 50 + 5), "#ff0000"))
            verify(Qt.colorEqual(image.pixel(20 + 80 + 5, 50 + 5), "#00ff00"))
            verify(Qt.colorEqual(image.pixel(20 + 160 + 5, 50 + 5), "#0000ff"))
            verify(Qt.colorEqual(image.pixel(20 + 240 + 5, 50 + 5), "#808080"))
            // The Chinese title is drawn in its style's colour, not left blank.
            var inked = 0
            for (var x = 20; x < 160; ++x) {
                for (var y = 14; y < 36; ++y) {
                    if (!Qt.colorEqual(image.pixel(x, y), page.color))
                        ++inked
                }
            }
            verify(inked > 100, "title pixels " + inked)
        }
    }
}
