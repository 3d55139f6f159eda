import QtQuick 2.12

// An intensive lesson car: the main lesson card with the intensive train's
// car length and pictures.
MainCourse {
    intensive: true
    carLength: 553
    carPicture: "NewUi/intensiveDetailListView/car.png"
    lastCarPicture: "NewUi/intensiveDetailListView/lastCar.png"
}
