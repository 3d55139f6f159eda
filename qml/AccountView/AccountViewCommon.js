// The page-shown flags of one sign-in root: a funnel step of a page is
// recorded once per root, and only in a first-install run.
.pragma library

// True the first time `key` ("verificationPage_show", "registerPage_show")
// is asked for on this root's `pageState`; sets the flag.
function firstShow(pageState, key) {
    if (pageState[key])
        return false
    pageState[key] = true
    return true
}
