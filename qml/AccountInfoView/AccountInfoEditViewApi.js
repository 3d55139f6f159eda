// The name editor's rule: an English name is made of the letters A to Z and
// a to z only.
.pragma library

var kHint = "英文名只能输入英文哟!~"

function isEnglishName(text) {
    return /^[A-Za-z]+$/.test(text)
}

// The hint under the field: shown while the text holds anything but letters.
function hintText(text) {
    return /^[A-Za-z]*$/.test(text) ? "" : kHint
}

// Whether OK may be pressed.
function canConfirm(text) {
    return text !== "" && isEnglishName(text)
}
