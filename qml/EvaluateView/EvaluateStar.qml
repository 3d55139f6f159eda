import QtQuick 2.12
import "../ClassWindow"
import "ClassEvaluateView.js" as Eva

// A rating row: a title, five stars, the grade text and two rows of tags
// that unfold from star show_index on (folding changes the panel by one
// background step, told through bgDelta).
Item {
    id: row
    property string title: ""
    property int nEvaIndex: -1
    property int show_index: 0
    property bool bCombined: true
    property var pairs: []
    property var selected: []
    signal bgDelta(int delta)

    width: 640
    height: bCombined ? 60 : 155

    function setPairs(list) {
        pairs = list
        var s = []
        for (var i = 0; i < list.length; ++i)
            s.push(false)
        selected = s
    }

    function setStarStatus(index) {
        var s = []
        for (var i = 0; i < pairs.length; ++i)
            s.push(false)
        selected = s
        if (bCombined && index >= show_index) {
            bCombined = false
            bgDelta(1)
        } else if (!bCombined && index < show_index) {
            bCombined = true
            bgDelta(-1)
        }
        nEvaIndex = index
    }

    // Back to no star, folded, nothing selected.
    function clear() {
        nEvaIndex = -1
        bCombined = true
        setPairs(pairs)
    }

    function toggleTag(i) {
        var s = selected.slice()
        s[i] = !s[i]
        selected = s
    }

    function selectedTags() {
        return Eva.selectedTags(pairs, selected, nEvaIndex)
    }

    DesignText {
        id: titleText
        y: 10
        width: 120
        text: row.title
        fontIndex: "NewUi_7e482520#1"
    }
    Row {
        id: stars
        x: 130
        spacing: 12
        Repeater {
            model: 5
            Star {
                objectName: row.objectName + "_star" + index
                lit: index <= row.nEvaIndex
                onChosen: row.setStarStatus(index)
            }
        }
    }
    DesignText {
        objectName: row.objectName + "_grade"
        x: 400
        y: 10
        text: Eva.gradeText(row.nEvaIndex)
        fontIndex: Eva.gradeFont(row.nEvaIndex) + "1"
    }
    Column {
        y: 60
        spacing: 10
        visible: !row.bCombined
        Row {
            spacing: 12
            Repeater {
                model: Math.min(3, row.pairs.length)
                Tag { slot: index }
            }
        }
        Row {
            spacing: 12
            Repeater {
                model: Math.max(0, row.pairs.length - 3)
                Tag { slot: index + 3 }
            }
        }
    }

    component Tag: Detail {
        property int slot: 0
        objectName: row.objectName + "_tag" + slot
        text: row.nEvaIndex > 2 ? row.pairs[slot].good : row.pairs[slot].bad
        selected: row.selected[slot] === true
        onToggled: row.toggleTag(slot)
    }
}
