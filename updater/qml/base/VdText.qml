import QtQuick 2.4
import "api.js" as Api

// A text that takes colour, font and opacity from the window's font table.
Text {
    id: root
    property string fontIndex: ""
    property var fontInfo: null

    renderType: Text.NativeRendering

    function applyFontInfo(info) {
        if (!info || !info.color)
            return
        root.color = info.color
        Api.setFontInfo(root.font, info)
        root.opacity = info.alpha
    }

    onFontIndexChanged: {
        if (fontIndex !== "")
            applyFontInfo(Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex))
    }
    onFontInfoChanged: applyFontInfo(fontInfo)
    Component.onCompleted: {
        if (fontIndex !== "")
            applyFontInfo(Api.lookupFont(typeof FontConfig === "undefined" ? null : FontConfig, fontIndex))
        if (fontInfo)
            applyFontInfo(fontInfo)
    }
}
