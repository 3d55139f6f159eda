import QtQuick 2.12

// The trophy celebration: the cup springs up, a small cup flies to the
// counter of every rewarded seat (500 ms apart), the counters count up and
// the cup fades. startAnimation and endAnimation go out once per start.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    // The dimming film only where the screen blends it: elsewhere the window
    // is shaped to its pictures and the lesson stays in sight around them.
    color: WindowShape.composited ? "#99000000" : "transparent"

    property var sitPos: [0, 0, 0, 0]
    property var mulAnimatecount: [0, 0, 0, 0]
    property var trophyTargets: [0, 0, 0, 0]
    property bool running: false
    property int nBarHeight: 0

    readonly property var destinations: [Qt.point(160, 672), Qt.point(431, 672), Qt.point(727, 672),
                                         Qt.point(1018, 672)]
    readonly property var counterX: [238, 518, 798, 1078]

    function setTrophyData(sitPos, mulAnimatecount, trophyTargets) {
        TrophyWindow.startAnimation()
        running = true
        mainAnimation.stop()
        root.sitPos = sitPos
        root.mulAnimatecount = mulAnimatecount
        root.trophyTargets = trophyTargets
        for (var i = 0; i < 4; ++i)
            counters.itemAt(i).count = mulAnimatecount[i]
        mainAnimation.restart()
    }

    function targetOf(seat) {
        return root.trophyTargets[seat]
    }

    Item {
        id: design
        objectName: "design"
        width: 1440
        height: 810
        anchors.centerIn: parent
        anchors.verticalCenterOffset: root.nBarHeight / 2
        scale: Zoom

        Item {
            id: cupGroup
            objectName: "cupGroup"
            x: 483
            y: 250
            width: 373
            height: 372
            opacity: 0

            Image {
                anchors.fill: parent
                source: ResourceUrl + "ClassWindow/trophy/winCup_star1.png"
            }
            Image {
                x: -46
                y: -37
                width: 465
                height: 464
                source: ResourceUrl + "ClassWindow/trophy/winCup_star2.png"
            }
            Image {
                id: light
                x: 0
                y: 8
                width: 373
                height: 373
                source: ResourceUrl + "ClassWindow/trophy/winCup_light.png"
                // Only during a celebration: a running animation, even in the
                // hidden window, makes every window of the scene graph sync
                // each frame.
                RotationAnimation on rotation {
                    objectName: "lightTurn"
                    running: root.running
                    from: 0
                    to: 360
                    duration: 5000
                    loops: Animation.Infinite
                    direction: RotationAnimation.Clockwise
                }
            }
            Image {
                id: bigCup
                objectName: "bigCup"
                x: 99
                y: 99
                width: 175
                height: 192
                source: ResourceUrl + "ClassWindow/trophy/winCup.png"
            }
        }

        Repeater {
            id: counters
            model: 4
            Item {
                property int count: 0
                objectName: "counter" + index
                x: root.counterX[index]
                y: 762
                width: 36
                height: 28
                visible: root.trophyTargets[index] !== 0
                // The counter lies over the seat tile's own counter, which the
                // dimming film darkens where the screen blends it. Without
                // the film the film's patch under the counter does that, so
                // that the tile's count does not show through this one.
                Rectangle {
                    objectName: "counterFilm"
                    anchors.fill: parent
                    visible: !WindowShape.composited
                    color: "#99000000"
                }
                Image {
                    id: smallCup
                    x: 0
                    y: 5
                    width: 20
                    height: 18
                    source: ResourceUrl + "ClassWindow/trophy/winCupIcon.png"
                }
                DesignText {
                    id: countText
                    objectName: "count"
                    x: 22
                    y: 3
                    text: parent.count
                    fontIndex: "ClassWindow_ffffff14#" + Zoom
                }
                property Item flyer: null
                function fly() {
                    flight.stop()
                    flyer = flyers.itemAt(index)
                    flight.start()
                }
                // The small cup nudges, the count goes up and springs in.
                SequentialAnimation {
                    id: flight
                    ParallelAnimation {
                        NumberAnimation { target: flyer; property: "x"; from: 582; to: root.destinations[index].x }
                        NumberAnimation { target: flyer; property: "y"; from: 350; to: root.destinations[index].y }
                        NumberAnimation { target: flyer; property: "opacity"; from: 1; to: 0 }
                        NumberAnimation { target: flyer; property: "scale"; from: 1; to: 0 }
                        SequentialAnimation {
                            NumberAnimation { target: smallCup; property: "x"; from: 0; to: 4; duration: 200 }
                            NumberAnimation { target: smallCup; property: "x"; from: 4; to: 0; duration: 200 }
                            ScriptAction { script: counters.itemAt(index).count = root.mulAnimatecount[index] + 1 }
                            SpringAnimation {
                                target: countText; property: "scale"; from: 0; to: 1
                                spring: 9; damping: 0.3; mass: 2.0; epsilon: 0.01
                            }
                        }
                    }
                }
            }
        }

        Repeater {
            id: flyers
            model: 4
            Image {
                objectName: "flyer" + index
                x: 582
                y: 350
                width: 175
                height: 192
                visible: false
                source: ResourceUrl + "ClassWindow/trophy/winCup.png"
            }
        }
    }

    SequentialAnimation {
        id: mainAnimation
        objectName: "mainAnimation"
        ScriptAction {
            script: {
                for (var i = 0; i < 4; ++i)
                    flyers.itemAt(i).visible = false
            }
        }
        ParallelAnimation {
            NumberAnimation { target: cupGroup; property: "opacity"; from: 0; to: 1 }
            NumberAnimation { target: cupGroup; property: "scale"; from: 0; to: 1 }
            SpringAnimation {
                target: bigCup; property: "scale"; from: 0; to: 1
                spring: 7; damping: 0.2; mass: 1.5; epsilon: 0.01
            }
        }
        ScriptAction {
            script: {
                for (var i = 0; i < 4; ++i)
                    flyers.itemAt(i).visible = root.targetOf(i) === 1
            }
        }
        ScriptAction { script: counters.itemAt(0).fly() }
        PauseAnimation { duration: root.targetOf(0) === 1 ? 500 : 0 }
        ScriptAction { script: counters.itemAt(1).fly() }
        PauseAnimation { duration: root.targetOf(1) === 1 ? 500 : 0 }
        ScriptAction { script: counters.itemAt(2).fly() }
        PauseAnimation { duration: root.targetOf(2) === 1 ? 500 : 0 }
        ScriptAction { script: counters.itemAt(3).fly() }
        PauseAnimation { duration: root.targetOf(3) === 1 ? 500 : 0 }
        NumberAnimation { target: cupGroup; property: "opacity"; from: 1; to: 0 }
        ScriptAction {
            script: {
                TrophyWindow.hideTrophy()
                if (root.running) {
                    TrophyWindow.endAnimation()
                    root.running = false
                }
            }
        }
    }
}
