.pragma library

// Shared helpers of the lobby screens.

function twoDigits(n) {
    return n < 10 ? "0" + n : "" + n
}

// A time span as hours (days folded in), minutes and seconds, each at least
// two digits; the sign of ms is ignored and seconds are rounded to the
// nearest whole second. Returns {hours, minutes, seconds} as texts.
function getTimeSpanText(ms) {
    var total = Math.round(Math.abs(Number(ms) || 0) / 1000)
    var hours = Math.floor(total / 3600)
    var minutes = Math.floor((total % 3600) / 60)
    var seconds = total % 60
    return { "hours": twoDigits(hours), "minutes": twoDigits(minutes), "seconds": twoDigits(seconds) }
}

// A translated text of the client's language table, the key itself when the
// table is not published.
function tr(language, key) {
    return language ? language.GetTranslationStr(key) : key
}
