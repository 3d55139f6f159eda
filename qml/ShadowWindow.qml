import QtQuick 2.12

// The eye-protection film: amber #ffc40f at about 20 % over the whole view.
Rectangle {
    color: "#33ffc40f"
}
