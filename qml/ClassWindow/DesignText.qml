import QtQuick 2.12

// A text inside an item that is itself scaled by Zoom: it takes colour,
// family and weight from the font table, and the table's zoomed pixel size
// back to the design size, so that the text is scaled once.
Text {
    id: root
    property string fontIndex: ""
    readonly property var fontInfo: typeof FontConfig === "undefined" || fontIndex === ""
                                    ? null : FontConfig.getFontInfo(fontIndex)
    renderType: Text.NativeRendering
    color: fontInfo ? fontInfo.color : "black"
    font.family: fontInfo ? fontInfo.family : "Microsoft YaHei"
    font.bold: fontInfo ? fontInfo.bold : false
    font.pixelSize: fontInfo && fontInfo.pixelSize > 0 ? Math.max(1, fontInfo.pixelSize / (Zoom > 0 ? Zoom : 1)) : 14
}
