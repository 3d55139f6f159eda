// The information page's texts from the user-information answer.
.pragma library

// Empty when the birthday is "-1" (not given), else the age and "岁".
function ageText(birthday, age) {
    if (String(birthday) === "-1")
        return ""
    return age === undefined || age === null ? "" : String(age) + "岁"
}

// A label followed by two spaces and the value.
function lineText(label, value) {
    return label + "  " + (value === undefined || value === null ? "" : String(value))
}

// The page's fields before an answer, and after a failed one.
function emptyFields() {
    return { name: "", age: "", level: "", main: "", intensive: "", camp: "", ai: "" }
}

// The fields of a user-information result text; null when it holds no
// "studentInfo" object.
function fieldsOf(resultText) {
    var result
    try {
        result = JSON.parse(resultText)
    } catch (e) {
        return null
    }
    var info = result && result.studentInfo
    if (!info || typeof info !== "object")
        return null
    return {
        name: info.nickName === undefined ? "" : String(info.nickName),
        age: ageText(info.birthday, info.age),
        level: lineText("学习等级", info.level),
        main: lineText("主课剩余课时", info.mainRemain),
        intensive: lineText("专题课剩余课时", info.intensiveRemain),
        camp: lineText("训练营剩余营期", info.campRemain),
        ai: lineText("Ai课剩余课时", info.aiRemain)
    }
}
