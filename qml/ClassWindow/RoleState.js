// What both tile views derive from the state the tile sets.
.pragma library

// Whether the participant's sound plays on this client.
function soundOn(v) {
    if (v.eClientType === 0 || v.eClientType === 2)
        return v.bAudioEnable
    if (v.eClientType === 1)
        return v.eRoleType === 0 || v.bSelf || (v.bAudioEnable && v.bLocalAudioEnable)
    return false
}

function soundProgress(v) {
    if (!soundOn(v))
        return 1
    return (!v.online || v.index < 0) ? 0 : v.nVolume / 255.0
}

function videoButtonShown(v) {
    if (v.eClientType === 0 && v.eRoleType === 0 && v.classState >= 2)
        return false
    if (v.eClientType === 1 && (v.eRoleType === 0 || v.bSelf))
        return false
    return true
}

function videoOn(v) {
    if (v.eClientType === 0)
        return v.bVideoEnable
    if (v.eClientType === 1)
        return v.bVideoEnable && v.bLocalVideoEnable && !v.bViolatedVideo
    return false
}
