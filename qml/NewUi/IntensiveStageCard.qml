import QtQuick 2.12

// The card over an intensive stage: the main stage card without its default card.
MainStageCard {
    defaultCard: false
}
