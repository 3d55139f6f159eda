// Demo courseware player: shows the pages of ../courseware/lesson.json one by one.
(function () {
    var pages = [];
    var current = 0;
    function show() {
        var stage = document.getElementById('stage');
        if (!stage || pages.length === 0)
            return;
        stage.textContent = pages[current].text;
    }
    window.addEventListener('load', function () {
        var request = new XMLHttpRequest();
        request.open('GET', '../courseware/lesson.json');
        request.onload = function () {
            pages = JSON.parse(request.responseText).pages;
            show();
        };
        request.send();
    });
    window.nextPage = function () {
        if (current + 1 < pages.length) {
            current += 1;
            show();
        }
    };
})();
