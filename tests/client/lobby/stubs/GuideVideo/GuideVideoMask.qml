import QtQuick 2.12

// Stand-in for the guide video layer: records its three functions.
Item {
    anchors.fill: parent
    visible: false
    function autoStart() { Journal.add("GuideVideo.autoStart") }
    function start() { Journal.add("GuideVideo.start") }
    function stop() { Journal.add("GuideVideo.stop") }
}
