#!/usr/bin/env python3
"""Builds the demo packages under files/ from package-sources/ and writes the
payloads that name them (MD5 values and content rules), so that the archives
the server serves always match what its replies say.

Run after changing anything in package-sources/:  python3 make-packages.py
The archives are reproducible: fixed entry times, sorted entries.

URLs carry the placeholder {{server}}: the server puts its own base address
("http://127.0.0.1:<port>") there when it answers. Times are milliseconds
relative to current_timestamp of timetable.json (T0); the server may shift
them all by (now - T0) so that the demo lesson is always about to begin.
"""
import hashlib
import json
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, 'package-sources')
FILES = os.path.join(HERE, 'files')
SERVER = '{{server}}'
T0 = 1767254400000  # 2026-01-01 08:00 UTC
MINUTE = 60 * 1000
DAY = 24 * 60 * MINUTE


def md5_of(path):
    with open(path, 'rb') as f:
        return hashlib.md5(f.read()).hexdigest()


def tree_files(root):
    out = []
    for folder, _, names in os.walk(root):
        for name in names:
            out.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/'))
    return sorted(out)


def rules_for(root, exclude=()):
    return [{'file_path': '/' + rel, 'md5': md5_of(os.path.join(root, rel))}
            for rel in tree_files(root) if rel not in exclude]


def build_zip(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:
        for rel in tree_files(source):
            info = zipfile.ZipInfo(rel, date_time=(2026, 1, 1, 8, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(os.path.join(source, rel), 'rb') as f:
                z.writestr(info, f.read())
    return md5_of(target)


def source(name, md5, file_name):
    return {'md5': md5, 'urls': [{'url': SERVER + '/files/' + file_name, 'frequency': 10, 'minSpeed': 50}]}


def write_json(name, value):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write('\n')


def course(course_type, level, unit, lesson, start, course_id, **extra):
    value = {
        'course_id': course_id,
        'course_type': course_type,
        'course_type_desc': '',
        'level': level,
        'real_unit': unit,
        'unit': unit,
        'lesson': lesson,
        'topic': extra.pop('topic', 'Unit %d Lesson %d' % (unit, lesson)),
        'class_start_time': start,
        'class_end_time': start + 25 * MINUTE,
        'evaluated': False,
        'certificate': False,
        'lock': False,
        'type': 1,
        'teacher_id': 3001,
        'browseCourseType': 0,
    }
    value.update(extra)
    return value


def main():
    # The ten-minute package proves itself with a check file of its own.
    wordmatch = os.path.join(SOURCES, 'tenminutes-wordmatch')
    with open(os.path.join(wordmatch, 'check.json'), 'w', encoding='utf-8') as f:
        json.dump(rules_for(wordmatch, exclude=('check.json',)), f, indent=2)
        f.write('\n')

    code_md5 = build_zip(os.path.join(SOURCES, 'code'), os.path.join(FILES, 'courseware/code.zip'))
    lesson_md5 = build_zip(os.path.join(SOURCES, 'lesson-1_1_2_3'), os.path.join(FILES, 'courseware/1_1_2_3.zip'))
    paster_md5 = build_zip(os.path.join(SOURCES, 'paster-1001'), os.path.join(FILES, 'paster/1001.zip'))
    wordmatch_md5 = build_zip(wordmatch, os.path.join(FILES, 'tenminutes/wordmatch.zip'))
    stage_md5 = build_zip(os.path.join(SOURCES, 'tenminutes-stage-a'), os.path.join(FILES, 'tenminutes/stage-a.zip'))

    # The demo lesson: course type 1, level 1, unit 2, lesson 3, ten minutes ahead.
    demo = course(1, 1, 2, 3, T0 + 10 * MINUTE, 'cls-1001', topic='Colours')
    courseware = {
        'tag': 'demo',
        'gameConfigFlag': True,
        'courseware': dict(version='cw-1.0.3', **source('courseware', lesson_md5, 'courseware/1_1_2_3.zip')),
        'code': dict(codeVersion='code-2.4.0', **source('code', code_md5, 'courseware/code.zip')),
        'resourceList': [dict(pasterId=1001, **source('paster', paster_md5, 'paster/1001.zip'))],
    }
    write_json('courseware/resource.json', courseware)
    # The code package alone, as the lobby's courseware-js request names it.
    write_json('course/coursewarejs.json', {'version': 'code-2.4.0', 'url': SERVER + '/files/courseware/code.zip',
                                            'md5': code_md5})
    write_json('classroom/info.json', dict(classroom=demo, **courseware))
    write_json('courseware/checkinfo.json', {
        'versionBo': {'version': 'cw-1.0.3',
                      'checkInfo': json.dumps(rules_for(os.path.join(SOURCES, 'lesson-1_1_2_3')))},
        'codeVersionBo': {'codeVersion': 'code-2.4.0',
                          'checkInfo': json.dumps(rules_for(os.path.join(SOURCES, 'code')))},
    })
    write_json('tenminutes.json', {
        'packages': [dict(name='wordmatch', checkFlag=1,
                          checkMd5=md5_of(os.path.join(wordmatch, 'check.json')),
                          **source('wordmatch', wordmatch_md5, 'tenminutes/wordmatch.zip'))],
        'stage': [dict(name='stage-a', checkFlag=0, checkMd5='',
                       **source('stage-a', stage_md5, 'tenminutes/stage-a.zip'))],
    })

    write_json('timetable.json', {
        'current_timestamp': T0,
        'prepare_time_before_class_start': 15 * MINUTE,
        'current_level': 1,
        'current_phase': 2,
        'current_intensive_level': 1,
        'current_intensive_phase': 1,
        'ai_status': True,
        'level_list': [
            {'level': 1, 'level_active': True, 'phase_list': [
                {'phase': 1, 'phase_id': 101, 'locked': False, 'phase_active': False, 'course_list': [
                    course(1, 1, 1, 1, T0 - 2 * DAY, 'cls-0998', topic='Hello', evaluated=True),
                    course(1, 1, 1, 2, T0 - 1 * DAY, 'cls-0999', topic='Numbers', certificate=True),
                ]},
                {'phase': 2, 'phase_id': 102, 'locked': False, 'phase_active': True, 'course_list': [
                    demo,
                    course(1, 1, 2, 4, T0 + 2 * DAY, 'cls-1002', topic='Animals', lock=True),
                ]},
            ]},
            {'level': 2, 'level_active': False, 'phase_list': [
                {'phase': 1, 'phase_id': 201, 'locked': True, 'phase_active': False, 'course_list': []},
            ]},
        ],
        # The server lists intensive phases; the client wraps them as one level.
        'intensive_list': [
            {'level': 1, 'phase': 1, 'phase_id': 501, 'locked': False, 'phase_active': True,
             'phase_topic_zh': '自然拼读', 'phase_topic_en': 'Phonics', 'phase_desc': 'Letters and sounds',
             'phase_icon': SERVER + '/files/images/phonics.png', 'phase_status': 1,
             'topic_list': [{'topic_zh': '字母A', 'topic_en': 'Letter A'}, {'topic_zh': '字母B', 'topic_en': 'Letter B'}],
             'course_list': [course(3, 1, 1, 1, T0 + 3 * DAY, 'cls-2001', topic='Letter A')]},
        ],
        'ai_list': [
            course(15, 1, 1, 1, T0 - 3 * DAY, '', topic='AI Colours', course_label='AI', teacher_name='Ava',
                   teacher_pic_url=SERVER + '/files/images/ava.png', unlock_time=T0 - 3 * DAY, course_status=1),
        ],
        'other_course_list': [
            course(5, 1, 9, 1, T0 + 5 * DAY, 'cls-3001', topic='Story time', course_type_desc='Open class'),
        ],
    })
    write_json('stagetests.json', {'StageTestList': [
        {'id': 1, 'type': 1, 'state': 2, 'current': 0, 'name': 'Level 1 test', 'url': SERVER + '/pages/stagetest/1',
         'result': 'A'},
        {'id': 2, 'type': 1, 'state': 0, 'current': 1, 'name': 'Level 2 test', 'url': SERVER + '/pages/stagetest/2',
         'result': ''},
    ]})


if __name__ == '__main__':
    main()
