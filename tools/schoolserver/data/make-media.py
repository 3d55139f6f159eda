#!/usr/bin/env python3
"""Makes the media of the demo lesson's outline and the guide video, and
writes the payloads that name them, so that what the server serves always
matches what its replies say:

  files/outline/img/*.png     pictures of the preview items and the review
                              exercises (SVG written here, rendered by the
                              project's rasterart tool)
  files/outline/audio/*.mp3   the model voices (espeak-ng speech, encoded to
                              MP3 by GStreamer's lamemp3enc)
  pages/guide.webm            the guide video: SMPTE bars, VP8 in WebM
  evaluation/previews.json    the preview answer, the preview score and the
                              voice score
  evaluation/materials.json   the review materials and the review scores

Run after changing anything below (needs espeak-ng, gst-launch-1.0 with the
good plugins, and a built rasterart):
  python3 make-media.py [--rasterart build/bin/rasterart]
The output is reproducible for the same tool versions.

URLs carry the placeholder {{http}}: the server puts its plain-HTTP address
there when it answers, so that the client's media players (which do not
trust the test authority) play them.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
FILES = os.path.join(HERE, 'files')
OUTLINE = os.path.join(FILES, 'outline')
ADDRESS = '{{http}}'
GUIDE_SECONDS = 6

# Picture sizes in pixels.
ITEM = (400, 300)
ROLE = (200, 200)


def url(kind, name):
    return '%s/files/outline/%s/%s' % (ADDRESS, kind, name)


def img(name):
    return url('img', name + '.png')


def voice(name):
    return url('audio', name + '.mp3')


# ---------------------------------------------------------------- pictures

def svg(width, height, body, background='#fff8ec'):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<rect width="%d" height="%d" rx="24" fill="%s"/>%s</svg>\n'
            % (width, height, width, height, width, height, background, body))


def ball(colour, shine='#ffffff'):
    return ('<circle cx="200" cy="160" r="100" fill="%s" stroke="#5a3a1e" stroke-width="6"/>'
            '<ellipse cx="165" cy="120" rx="28" ry="18" fill="%s" opacity="0.6"/>' % (colour, shine))


def apple():
    return ('<path d="M200 95 C140 60 80 110 100 180 C115 235 160 265 200 245 C240 265 285 235 300 180 '
            'C320 110 260 60 200 95 Z" fill="#e23b2e" stroke="#5a3a1e" stroke-width="6"/>'
            '<path d="M200 95 C200 70 210 55 225 45" stroke="#5a3a1e" stroke-width="8" fill="none"/>'
            '<path d="M212 70 C240 45 275 55 280 62 C255 85 228 82 212 70 Z" fill="#4caf50"/>')


def leaf():
    return ('<path d="M90 230 C110 110 230 60 320 70 C320 170 240 250 90 230 Z" fill="#3fa34d" '
            'stroke="#24562b" stroke-width="6"/>'
            '<path d="M95 228 C170 170 240 120 315 75" stroke="#24562b" stroke-width="5" fill="none"/>')


def sky():
    clouds = ''.join('<ellipse cx="%d" cy="%d" rx="%d" ry="%d" fill="#ffffff"/>' % c
                     for c in ((120, 190, 70, 30), (170, 175, 55, 35), (280, 220, 80, 28)))
    return ('<rect x="20" y="20" width="360" height="260" rx="16" fill="#5bb6f2"/>'
            '<circle cx="310" cy="80" r="40" fill="#ffd23f"/>' + clouds)


def grass():
    blades = ''.join('<path d="M%d 270 L%d 170 L%d 270 Z" fill="#3fa34d"/>' % (x, x + 12, x + 24)
                     for x in range(30, 360, 26))
    return ('<rect x="20" y="20" width="360" height="260" rx="16" fill="#cfeefc"/>'
            '<rect x="20" y="200" width="360" height="80" fill="#66c46e"/>' + blades)


def letter():
    return ('<text x="200" y="210" font-family="DejaVu Sans" font-weight="bold" font-size="170" '
            'text-anchor="middle" fill="#e23b2e" stroke="#5a3a1e" stroke-width="4">Rr</text>')


def face(skin, hair, shirt):
    return ('<rect x="40" y="150" width="120" height="60" rx="30" fill="%s"/>'
            '<circle cx="100" cy="95" r="60" fill="%s" stroke="#5a3a1e" stroke-width="4"/>'
            '<path d="M42 85 C50 30 150 30 158 85 C130 60 70 60 42 85 Z" fill="%s"/>'
            '<circle cx="80" cy="95" r="7" fill="#3b2a1a"/><circle cx="120" cy="95" r="7" fill="#3b2a1a"/>'
            '<path d="M78 120 Q100 140 122 120" stroke="#3b2a1a" stroke-width="5" fill="none"/>'
            % (shirt, skin, hair))


def two_friends():
    tom = face('#f6d2b0', '#6b4226', '#3b82f6')
    amy = face('#f2c9a0', '#e0a030', '#e23b2e')
    return ('<g transform="translate(20 60)">%s</g><g transform="translate(180 60)">%s</g>' % (tom, amy))


PICTURES = {
    'letter-r': (ITEM, letter()),
    'red': (ITEM, ball('#e23b2e')),
    'blue': (ITEM, ball('#2f6fe0')),
    'green': (ITEM, leaf()),
    'sky': (ITEM, sky()),
    'grass': (ITEM, grass()),
    'apple': (ITEM, apple()),
    'friends': (ITEM, two_friends()),
    'role-tom': (ROLE, face('#f6d2b0', '#6b4226', '#3b82f6')),
    'role-amy': (ROLE, face('#f2c9a0', '#e0a030', '#e23b2e')),
}


def render_pictures(rasterart):
    target = os.path.join(OUTLINE, 'img')
    with tempfile.TemporaryDirectory() as work:
        rows = []
        for name, ((w, h), body) in sorted(PICTURES.items()):
            with open(os.path.join(work, name + '.svg'), 'w', encoding='utf-8') as f:
                f.write(svg(w, h, body))
            rows.append('%s.png\t%dx%d\t1\t%s.svg\n' % (name, w, h, name))
        manifest = os.path.join(work, 'manifest.tsv')
        with open(manifest, 'w', encoding='utf-8') as f:
            f.writelines(rows)
        out = os.path.join(work, 'out')
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        subprocess.run([rasterart, manifest, work, out], check=True, env=env)
        os.makedirs(target, exist_ok=True)
        for name in PICTURES:
            shutil.copyfile(os.path.join(out, name + '.png'), os.path.join(target, name + '.png'))


# ------------------------------------------------------------------- voices

VOICES = {
    'lesson': 'Colours. R. Red. Blue. Green. The sky is blue.',
    'letter-r': 'R. R. Red.',
    'red': 'red',
    'blue': 'blue',
    'green': 'green',
    'sky': 'The sky is blue.',
    'q-sky': 'What colour is the sky?',
    'grass': 'The grass is green.',
    'w-the': 'the',
    'w-grass': 'grass',
    'w-is': 'is',
    'w-green': 'green',
    'talk1': 'What colour is it?',
    'talk2': 'It is red.',
    'talk3': 'Is it green?',
    'talk4': 'No, it is red.',
    'preview-7001': 'Red. Blue. Green. The sky is blue. Well done!',
}


def make_voices():
    target = os.path.join(OUTLINE, 'audio')
    os.makedirs(target, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, text in sorted(VOICES.items()):
            wav = os.path.join(work, name + '.wav')
            subprocess.run(['espeak-ng', '-v', 'en-us', '-s', '140', '-w', wav, text], check=True)
            mp3 = os.path.join(target, name + '.mp3')
            subprocess.run(['gst-launch-1.0', '-q', 'filesrc', 'location=' + wav, '!', 'wavparse', '!',
                            'audioconvert', '!', 'audioresample', '!', 'audio/x-raw,rate=22050', '!',
                            'lamemp3enc', 'target=bitrate', 'bitrate=48', 'cbr=true', '!', 'xingmux', '!',
                            'filesink', 'location=' + mp3], check=True)


def make_guide_video():
    target = os.path.join(HERE, 'pages', 'guide.webm')
    frames = GUIDE_SECONDS * 25
    subprocess.run(['gst-launch-1.0', '-q', 'videotestsrc', 'pattern=smpte', 'num-buffers=%d' % frames, '!',
                    'video/x-raw,width=640,height=360,framerate=25/1', '!', 'vp8enc', 'deadline=1',
                    'target-bitrate=200000', '!', 'webmmux', '!', 'filesink', 'location=' + target],
                   check=True)


# ----------------------------------------------------------------- payloads

def write_json(name, value):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write('\n')


def preview_item(kind, en, zh, name, course_map_id):
    return {'type': kind, 'enContent': en, 'zhContent': zh, 'audioFileUrl': voice(name),
            'imgFileUrl': img(name), 'courseMapId': course_map_id}


def previews():
    items = [
        preview_item(0, 'Rr', '字母 R', 'letter-r', 41),
        preview_item(1, 'red', '红色', 'red', 42),
        preview_item(1, 'blue', '蓝色', 'blue', 43),
        preview_item(1, 'green', '绿色', 'green', 44),
        preview_item(2, 'The sky is blue.', '天空是蓝色的。', 'sky', 45),
    ]
    return {
        'info': {
            'previewNum': 0,
            'target': 'Say the letter R and three colour words, and tell what colour things are.',
            'preview': {
                'previewCourseId': 7001,
                'translationMapNum': len(items),
                'enTitle': 'Colours',
                'zhTitle': '颜色',
                'audioFileUrl': voice('lesson'),
                'wordsAndOthers': items,
            },
        },
        'score': {'previewNum': 1, 'fullAudioFileUrl': voice('preview-7001'), 'recentlyAverageScore': 86},
        'voiceScore': 86,
    }


def materials():
    material_id = 501
    read = {'id': 9001, 'type': 1, 'readText': 'red', 'voiceURL': voice('red'), 'imgURL': img('red')}
    choice = {'id': 9002, 'question': 'What colour is the sky?', 'voiceURL': voice('q-sky'), 'imgURL': img('sky'),
              'answers': [
                  {'answerText': 'red', 'answerVoice': voice('red'), 'right': False},
                  {'answerText': 'blue', 'answerVoice': voice('blue'), 'right': True},
                  {'answerText': 'green', 'answerVoice': voice('green'), 'right': False},
              ]}
    sort = {'id': 9003, 'sentence': 'The grass is green.', 'voiceURL': voice('grass'), 'imgURL': img('grass'),
            'answers': [
                {'answerText': 'The', 'answerVoice': voice('w-the'), 'rank': 1},
                {'answerText': 'grass', 'answerVoice': voice('w-grass'), 'rank': 2},
                {'answerText': 'is', 'answerVoice': voice('w-is'), 'rank': 3},
                {'answerText': 'green.', 'answerVoice': voice('w-green'), 'rank': 4},
            ]}
    roleplay = {'id': 9004, 'imgURL': img('friends'), 'openRoleIds': [1, 2],
                'role': [{'id': 1, 'img': img('role-tom'), 'name': 'Tom'},
                         {'id': 2, 'img': img('role-amy'), 'name': 'Amy'}],
                'talk': [
                    {'rank': 1, 'roleId': 1, 'talkText': 'What colour is it?', 'voiceURL': voice('talk1'),
                     'img': img('apple'), 'answerId': 9401},
                    {'rank': 2, 'roleId': 2, 'talkText': 'It is red.', 'voiceURL': voice('talk2'),
                     'img': img('apple'), 'answerId': 9402},
                    {'rank': 3, 'roleId': 1, 'talkText': 'Is it green?', 'voiceURL': voice('talk3'),
                     'img': img('green'), 'answerId': 9403},
                    {'rank': 4, 'roleId': 2, 'talkText': 'No, it is red.', 'voiceURL': voice('talk4'),
                     'img': img('apple'), 'answerId': 9404},
                ]}
    exercises = [(1, read), (2, choice), (3, sort), (4, roleplay)]
    return {
        'tag': 'cw-1.0.3',
        'reviewNum': 0,
        'materials': [{'materialId': material_id, 'type': kind, 'content': content} for kind, content in exercises],
        'reviewScore': 90,
        'classScore': 88,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--rasterart', default=os.path.join(REPO, 'build', 'bin', 'rasterart'))
    args = parser.parse_args()
    if not os.access(args.rasterart, os.X_OK):
        sys.exit('make-media.py: build rasterart first (%s)' % args.rasterart)
    render_pictures(args.rasterart)
    make_voices()
    make_guide_video()
    write_json('evaluation/previews.json', previews())
    write_json('evaluation/materials.json', materials())


if __name__ == '__main__':
    main()
