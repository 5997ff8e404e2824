#!/usr/bin/env python3
"""Turns the window catalogue (firmware/guidef/catalogue.txt) into the firmware's definition
tables: window and control definitions, their text buffers and class data, the resource table,
the resource numbers, and the English string file of the demo unit.

    gencatalogue.py catalogue.txt bitmaps.txt out.cpp out.h english.txt

Pictures are named as in the built-in bitmap table (tools/bmgen/bitmaps.txt); fonts by their
place in the built-in font table (tools/fontgen/fonts.txt): f=SIZE or f=SIZEb.
"""
import re
import shlex
import sys

SCREEN_W, SCREEN_H = 320, 240
BAR_H = 30          # title bar
BUTTON_H = 28       # back and next buttons at the foot
BODY_TOP = 34

TEXT_SIZE = 64
CYCLE_SIZE = 128
PICTURE_CLASSES = ('bitmap', 'background', 'topbar', 'framed', 'group', 'multi', 'button', 'roto')
STRING_SIZE = 128
TITLE_SIZE = 96
MULTILINE_SIZE = 256

# class: draw function, handler, takes focus, default height
CLASSES = {
    'text': ('gui_drawText', 'guiex_handleIconEvent', False, 18),
    'title': ('gui_drawText', 'guiex_handleIconEvent', False, BAR_H),
    'multiline': ('gui_drawMultilineText', 'guiex_handleIconEvent', False, 40),
    'bitmap': ('gui_drawBitmap', 'guiex_handleIconEvent', False, 20),
    'background': ('gui_drawBitmap', 'guiex_handleIconEvent', False, 0),
    'topbar': ('gui_drawBitmap', 'guiex_handleIconEvent', False, BAR_H),
    'framed': ('gui_drawFramedBitmap', 'guiex_handleIconEvent', True, 60),
    'menu': ('menubutton_draw', 'guiex_handleIconEvent', True, BUTTON_H),
    'key': ('menubutton_drawPressed', 'guiex_handleIconEvent', True, 22),
    'entry': ('text_drawEntryBox', 'guiex_handleIconEvent', False, 24),
    'button': ('multibitmap_drawButton', 'guiex_handleIconEvent', True, BUTTON_H),
    'multi': ('multibitmap_draw', 'guiex_handleIconEvent', False, 20),
    'check': ('check_draw', 'check_handleEvent', True, 20),
    'radio': ('radio_draw', 'radio_handleEvent', True, 20),
    'group': ('gui_drawBitmap', 'guiex_handleIconEvent', False, 0),
    'cycle': ('cycle_draw', 'cycle_handleEvent', True, 20),
    'slider': ('slider_draw', 'slider_handleEvent', True, 26),
    'progress': ('progress_draw', 'guiex_handleIconEvent', False, 16),
    'roto': ('rotobitmap_draw', 'guiex_handleIconEvent', False, 32),
}

# Palette entries (see colour.cpp).
NONE = 0xFFFF
BLACK, WHITE, NAVY, GOLD, LIGHT = 0, 7, 21, 24, 22


class Control:
    def __init__(self, cls, name, depth):
        self.cls, self.name, self.depth = cls, name, depth
        self.rect = None
        self.attrs = {}
        self.text = None
        self.children = []
        self.parent = None
        self.index = 0
        self.auto = False  # placed by the generator: a screen still to be designed


class Window:
    def __init__(self, name, w, h, colour, frame):
        self.name, self.w, self.h, self.colour, self.frame = name, w, h, colour, frame
        self.controls = []  # top level
        self.title = None
        self.attrs = {}


def fail(lineno, msg):
    sys.exit('catalogue.txt:%d: %s' % (lineno, msg))


def parse(path):
    windows, standalone, strings, aliases = [], [], [], []
    current = None
    stack = []
    for lineno, raw in enumerate(open(path, encoding='cp1252'), 1):
        line = raw.rstrip('\n')
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        depth = (len(line) - len(line.lstrip())) // 2
        words = shlex.split(line, posix=True)
        if depth == 0:
            kind = words[0]
            if kind == 'window':
                m = re.match(r'(\d+)x(\d+)$', words[2])
                attrs = dict(w.split('=', 1) for w in words[3:] if '=' in w)
                colour = attrs.get('colour', '18')
                win = Window(words[1], int(m.group(1)), int(m.group(2)),
                             NONE if colour == 'none' else int(colour),
                             NONE if attrs.get('frame', 'none') == 'none' else int(attrs['frame']))
                win.title = attrs.get('title')
                win.attrs = attrs
                windows.append(win)
                current = win
                stack = []
            elif kind == 'standalone':
                current = 'standalone'
                stack = []
            elif kind == 'string':
                attrs = dict(w.split('=', 1) for w in words[2:-1] if '=' in w)
                text = words[-1] if len(words) > 2 else ''
                strings.append((words[1], text, int(attrs.get('size', STRING_SIZE))))
            elif kind == 'alias':
                aliases.append((words[1], words[3]))
            else:
                fail(lineno, 'unknown line ' + kind)
            continue
        cls = words[0]
        if cls not in CLASSES:
            fail(lineno, 'unknown class ' + cls)
        c = Control(cls, '' if words[1] == '-' else words[1], depth)
        for w in words[2:]:
            if re.match(r'-?\d+,-?\d+,\d+,\d+$', w):
                c.rect = [int(v) for v in w.split(',')]
            elif '=' in w and not w.startswith('"'):
                k, v = w.split('=', 1)
                c.attrs[k] = v
            elif w in ('hidden', 'disabled'):
                c.attrs[w] = '1'
            else:
                c.text = w
        while stack and stack[-1].depth >= depth:
            stack.pop()
        if stack:
            c.parent = stack[-1]
            stack[-1].children.append(c)
        elif current == 'standalone':
            standalone.append(c)
        else:
            current.controls.append(c)
        stack.append(c)
    return windows, standalone, strings, aliases


def words_of(name):
    """English words from a resource name, for texts nobody has written yet."""
    parts = name.split('_')[2:] if name.count('_') >= 2 else name.split('_')[1:]
    skip = {'STRINGS', 'LABELS', 'MESSAGES', 'BUTBACKUP', 'BUTNEXTUP'}
    words = [p for p in parts if p and p not in skip]
    return ' '.join(w.capitalize() for w in words)


def flatten(controls):
    for c in controls:
        yield c
        yield from flatten(c.children)


def layout(win):
    """Places controls that have no rectangle: background, title bar, the buttons at the foot,
    and a flow of the rest down the body in as many columns as it takes."""
    body_bottom = win.h - BUTTON_H - 6
    rest = []
    for c in win.controls:
        if c.rect is not None:
            continue
        c.auto = True
        n = c.name.upper()
        if c.cls in ('background', 'group'):
            c.rect = [0, 0, win.w, win.h]
        elif c.cls in ('topbar', 'title'):
            c.rect = [0, 0, win.w, BAR_H]
        elif n.endswith('BUTBACKUP'):
            c.rect = [4, win.h - BUTTON_H - 4, 72, BUTTON_H]
        elif n.endswith('BUTNEXTUP'):
            c.rect = [win.w - 76, win.h - BUTTON_H - 4, 72, BUTTON_H]
        else:
            rest.append(c)
    if not rest:
        return
    heights = [CLASSES[c.cls][3] + 2 for c in rest]
    room = max(body_bottom - BODY_TOP, 20)
    columns = 1
    while columns < 4 and sum(heights) / columns > room:
        columns += 1
    width = (win.w - 8) // columns
    x, y = 4, BODY_TOP
    for c, h in zip(rest, heights):
        if y + h > body_bottom and y > BODY_TOP:
            x += width
            y = BODY_TOP
        c.rect = [x, y, width - 4, h - 2]
        y += h
    for c in rest:  # children are placed inside their parents
        for k in c.children:
            if k.rect is None:
                k.rect = [0, 0, c.rect[2], c.rect[3]]


def c_string(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '\n':
            out.append('\\n')
        elif code < 32 or code > 126:
            out.append('\\x%02x""' % (ch.encode('cp1252')[0]))
        else:
            out.append(ch)
    return '"' + ''.join(out) + '"'


def rect_of(c):
    x, y, w, h = c.rect
    return '{%d, %d, %d, %d}' % (x, -(y + h - 1), x + w - 1, -y)


FONTS = ['10', '11', '10b', '11b', '16', '8b', '16b', '9b', '12b', '14b', '18b', '24b', '14', '18', '8']


def font_ref(ref):
    if ref is None:
        return 'nullptr'
    if ref not in FONTS:
        sys.exit('catalogue: no built-in font ' + ref)
    return 'fonts_builtinTable()[%d]' % FONTS.index(ref)


def read_bitmap_table(path):
    table = {}
    for line in open(path, encoding='latin-1'):
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        table[words[0]] = (len(table), int(words[1]), int(words[2]))
    return table


def generate(windows, standalone, strings, aliases, out_cpp, out_h, out_txt, builtin):
    entries = [('""', 0, 'nullptr', 'nullptr', 0)]  # entry 0
    ids = {}
    body = []
    decls = []
    texts_for_file = []

    def new_id(name):
        entries_index = len(entries)
        if name:
            if name in ids:
                sys.exit('catalogue: %s defined twice' % name)
            ids[name] = entries_index
        return entries_index

    def bitmap_ref(ref):
        if ref not in builtin:
            sys.exit('catalogue: no built-in picture %s (tools/bmgen/bitmaps.txt)' % ref)
        return 'const_cast<GraphBitmap *>(&bmdef_table[%d])' % builtin[ref][0]

    def guess_image(name):
        parts = name.split('_')[1:]
        for k in range(len(parts)):
            for cand in ('_'.join(parts[k:]).lower(), ''.join(parts[k:]).lower()):
                for variant in (cand, cand[:15]):
                    if variant in builtin:
                        return variant
        return None

    shared = set()
    screen_handlers = set()

    def pictures_of(c):
        a = c.attrs
        if 'images' in a:
            return a['images'].split(',')
        if 'image' in a:
            return [a['image']]
        return []

    def picture_name(name, first, image):
        # The further pictures are named like the control, whose name ends in its first picture.
        base, _, last = name.rpartition('_')
        if base and last.upper().startswith(first.upper()[:len(last)]) and last.upper()[:4] == first.upper()[:4]:
            return base + '_' + image.upper()
        return name + '_' + image.upper()

    def cycle_item_name(c, k):
        base = c.attrs.get('itembase') or (c.name[:-1] if c.name.endswith('ITEM0') else c.name + '_ITEM')
        return '%s%d' % (base, k)

    def table_of(element, sym, items, record, lead=''):
        """A constant array of pointers and the counted table record over it."""
        decls.append('static %s const %s_items[] = {%s};' % (element, sym, ', '.join(items)))
        decls.append('static const %s %s = {%s%s_items, %d};' % (record, sym, lead, sym, len(items)))

    def emit_control(c, win_sym, prev_sym, next_sym, own_sym):
        cls = c.cls
        n = c.name.upper()
        if cls == 'button' and 'images' not in c.attrs:
            kind = 'back' if n.endswith('BUTBACKUP') else 'next'
            base = c.name[:-len('BUT' + kind + 'UP')]
            c.attrs['images'] = 'but%sup,but%sover,but%sdown' % (kind, kind, kind)
            c.attrs.setdefault('more', 'IDI_%sBUT%sOVER:but%sover,%sBUT%sDOWN:but%sdown'.replace('IDI_', '') % (
                base, kind.upper(), kind, base, kind.upper(), kind))
        if cls in PICTURE_CLASSES and 'image' not in c.attrs and 'images' not in c.attrs:
            guess = {'topbar': 'top_bar_stx', 'background': 'background'}.get(cls) or guess_image(c.name)
            if guess and not c.attrs.get('noimage'):
                c.attrs['images' if cls == 'multi' else 'image'] = guess
        draw, handler, focusable, _ = CLASSES[cls]
        a = c.attrs
        if 'handler' in a:
            handler = a['handler']
            screen_handlers.add(handler)
        pictures = pictures_of(c)
        explicit_more = [(m.partition(':')[0], m.partition(':')[2]) for m in a['more'].split(',')] if a.get('more') else []
        secondaries = []
        rid = new_id(c.name)
        slot = 'slot_' + own_sym
        decls.append('static GuiIcon *%s;' % slot)
        data, entry_data, size = 'nullptr', 'nullptr', 0
        text = c.text
        fore, back, hi, align = BLACK, NONE, NONE, 0
        if cls in ('title',):
            fore, back = WHITE, NONE
            if text is None:
                text = win_title if c.auto else words_of(c.name)
        if c.auto and text is None:
            text = ''  # its screen, still to be designed, writes it
        if cls in ('menu', 'key', 'check', 'radio') and text is None:
            n = c.name.upper()
            text = 'Back' if n.endswith('BUTBACKUP') else 'Next' if n.endswith('BUTNEXTUP') else words_of(c.name)
        if cls == 'check' or cls == 'radio':
            hi = GOLD
        if cls in ('text', 'title', 'multiline', 'menu', 'key', 'check', 'radio', 'entry'):
            buf = 'text_' + own_sym
            size = int(a.get('size', MULTILINE_SIZE if cls == 'multiline' else TEXT_SIZE))
            decls.append('static char %s[%d] = %s;' % (buf, size, c_string(text or '')))
            entry_data = buf
            texts_for_file.append((c.name, text or ''))
            if cls in ('menu', 'key'):
                decls.append('static TMenuButtonParam mb_%s = {nullptr, 0, 0, 0, 0, %d, %s};'
                             % (own_sym, c.rect[3], buf))
                data = '&mb_' + own_sym
            elif cls == 'check':
                decls.append('static CheckBoxData check_%s = {%s, %s};' % (own_sym, buf, a.get('checked', '0')))
                data = '&check_' + own_sym
            else:
                data = buf
        elif cls in PICTURE_CLASSES:
            # Every picture control's entry is a bitmap entry, NULL until its screen sets one.
            syms = [bitmap_ref(i) for i in pictures]
            entry_data, size = (syms[0] if syms else 'nullptr'), -1
            if cls in ('multi', 'button'):
                if syms:
                    table_of('const GraphBitmap *', 'set_' + own_sym, syms, 'MultiBitmapSet', '0, ')
                    decls.append('static MultiBitmapData multi_%s = {{0, 0}, &set_%s, 0};' % (own_sym, own_sym))
                else:
                    decls.append('static MultiBitmapData multi_%s = {{0, 0}, nullptr, 0};' % own_sym)
                data = '&multi_' + own_sym
            elif cls == 'roto':
                decls.append('static RotoBitmapData roto_%s = {%s, 0, 0, 0, 0, 0};' % (own_sym, entry_data))
                data = '&roto_' + own_sym
            else:
                data = entry_data
                if cls in ('background', 'group') and c.attrs.get('back') is None:
                    back = win_colour if cls == 'background' else NONE
            if cls == 'framed':
                hi = GOLD
        elif cls == 'cycle':
            # A named list holds its first item in its own buffer; the further items are
            # secondary entries, and the table lists them all.
            items = a['items'].split('|') if 'items' in a else []
            item_bufs = []
            if c.name:
                buf = 'text_' + own_sym
                first = items[0] if items else ''
                decls.append('static char %s[%d] = %s;' % (buf, CYCLE_SIZE, c_string(first)))
                texts_for_file.append((c.name, first))
                entry_data = buf
                item_bufs.append(buf)
                items = items[1:]
            for k, item in enumerate(items):
                name = cycle_item_name(c, k + (1 if c.name else 0))
                buf = 'item_%s_%d' % (own_sym, k)
                decls.append('static char %s[%d] = %s;' % (buf, TEXT_SIZE, c_string(item)))
                texts_for_file.append((name, item))
                item_bufs.append(buf)
                secondaries.append((name, buf, TEXT_SIZE))
            if item_bufs:
                table_of('const char *', 'table_' + own_sym, item_bufs, 'CycleItemTable')
                decls.append('static CycleData cycle_%s = {{0, 0}, &table_%s, {}, 0, 0, 0};' % (own_sym, own_sym))
            else:
                decls.append('static CycleData cycle_%s = {};' % own_sym)
            data = '&cycle_' + own_sym
            back = LIGHT
            size = CYCLE_SIZE
        elif cls == 'slider':
            decls.append('static SliderData slider_%s = {0, 0, %s, {0, 0}, %d};'
                         % (own_sym, a.get('max', '4'), BLACK))
            data = '&slider_' + own_sym
            fore = WHITE
        elif cls == 'progress':
            decls.append('static ProgressData progress_%s = {0, 0, 100, 1, %d};' % (own_sym, BLACK))
            data = '&progress_' + own_sym
            fore, back = NAVY, WHITE
        # A palette index, or a colour word such as 0x03RRGGBB.
        fore = int(str(a.get('fore', fore)), 0) if a.get('fore') != 'none' else NONE
        back = int(str(a.get('back', back)), 0) if a.get('back') != 'none' else NONE
        hi = int(str(a.get('hi', hi)), 0) if a.get('hi') != 'none' else NONE
        align = int(a.get('align', align))
        if 'focus' in a:
            focus = int(a['focus'])
        elif focusable:
            focus_counter[0] += 1
            focus = focus_counter[0]
        else:
            focus = 0
        visible = 0 if 'hidden' in a else 1
        disabled = 1 if 'disabled' in a else 0
        max_length = size if size > 0 and entry_data.startswith('text_') else 0
        first_child = 'nullptr'
        if c.children:
            first_child = '&def_' + c.children[0].sym
        parent = '&def_' + c.parent.sym if c.parent else 'nullptr'
        body.append('extern const IconDef def_%s = {&%s, %s, %s, %s, %s, %s, %s, %d, %d, %d, %s, %s, %s, %s, %d, %d, %d, 0, %d, %d, %s};'
                    % (own_sym, slot, prev_sym, next_sym, win_sym, parent, first_child, rect_of(c),
                       back, hi, fore, draw, handler, a.get('frame', '0'), data, max_length, align,
                       visible, focus, disabled, font_ref(a.get('f'))))
        entries.append((c_string(c.name), rid, '&def_' + own_sym, entry_data, size))
        # Further images or texts of the control follow it as secondary entries.
        for name, image in explicit_more:
            if name in ids and name != c.name and name not in shared:
                sys.exit('catalogue: %s defined twice' % name)
            if image:
                secondaries.append((name, bitmap_ref(image), -1))
            else:
                buf = 'more_' + re.sub(r'\W', '_', name)
                decls.append('static char %s[%d] = "";' % (buf, TEXT_SIZE))
                secondaries.append((name, buf, TEXT_SIZE))
        if not any(image for _, image in explicit_more):
            for k, image in enumerate(pictures[1:]):
                if cls == 'button' and k < 2:
                    # A button's further pictures are its over and down images.
                    name = c.name + ('_OVER', '_DOWN')[k]
                else:
                    name = picture_name(c.name, pictures[0], image)
                secondaries.append((name, bitmap_ref(image), -1))
        for name, data_ref, data_size in secondaries:
            if name in ids and ids[name] != rid:
                sys.exit('catalogue: %s defined twice' % name)
            ids.setdefault(name, rid)
            shared.add(name)
            entries.append((c_string(name), rid, '&def_' + own_sym, data_ref, data_size))

    def emit_chain(controls, win_sym):
        for i, c in enumerate(controls):
            prev_sym = '&def_' + controls[i - 1].sym if i > 0 else 'nullptr'
            next_sym = '&def_' + controls[i + 1].sym if i + 1 < len(controls) else 'nullptr'
            emit_control(c, win_sym, prev_sym, next_sym, c.sym)
            emit_chain(c.children, win_sym)

    counter = [0]
    focus_counter = [0]

    def name_syms(controls, prefix):
        for c in controls:
            counter[0] += 1
            c.sym = 'i%d' % counter[0]
            name_syms(c.children, prefix)

    name_syms(standalone, 's')
    rank = {'background': 0, 'group': 0, 'topbar': 1}
    for win in windows:
        win.controls.sort(key=lambda c: rank.get(c.cls, 2))
        name_syms(win.controls, win.name)

    # Every definition is declared first: chains point forwards and backwards.
    fwd = []
    for c in flatten(standalone):
        fwd.append('extern const IconDef def_%s;' % c.sym)
    for i, win in enumerate(windows):
        win.sym = 'w%d' % i
        fwd.append('extern const WindowDef def_%s;' % win.sym)
        for c in flatten(win.controls):
            fwd.append('extern const IconDef def_%s;' % c.sym)

    win_colour = None
    win_title = ''
    for c in standalone:
        c.rect = c.rect or [0, 0, 16, 16]
    emit_chain(standalone, 'nullptr')
    for i, win in enumerate(windows):
        layout(win)
        win_colour = win.colour
        win_title = words_of(win.name.replace('IDW_', 'IDW_X_'))
        focus_counter[0] = 0
        rid = new_id(win.name)
        title = win.title if win.title is not None else words_of(win.name.replace('IDW_', 'IDW_X_'))
        decls.append('static GuiWindow *slot_%s;' % win.sym)
        decls.append('static char title_%s[%d] = %s;' % (win.sym, TITLE_SIZE, c_string(title)))
        texts_for_file.append((win.name, title))
        prev_sym = '&def_' + windows[i - 1].sym if i > 0 else 'nullptr'
        next_sym = '&def_' + windows[i + 1].sym if i + 1 < len(windows) else 'nullptr'
        first = '&def_' + win.controls[0].sym if win.controls else 'nullptr'
        body.append('extern const WindowDef def_%s = {&slot_%s, %s, %s, nullptr, nullptr, %s, 0, 0, %d, %d, %d, %d, {0, %d, %d, 0}, 0, title_%s, 0, 0, 1, guiex_handleWindowEvent, %s};'
                    % (win.sym, win.sym, prev_sym, next_sym, first, win.colour, win.frame, WHITE,
                       NAVY, -(win.h - 1), win.w - 1, win.sym, font_ref(win.attrs.get('f', '10b'))))
        entries.append((c_string(win.name), rid, '&def_' + win.sym, 'title_' + win.sym, TITLE_SIZE))
        emit_chain(win.controls, '&def_' + win.sym)

    for name, text, size in strings:
        rid = new_id(name)
        text = text or words_of(name)
        buf = 'str_' + str(rid)
        decls.append('static char %s[%d] = %s;' % (buf, size, c_string(text)))
        entries.append((c_string(name), rid, 'nullptr', buf, size))
        texts_for_file.append((name, text))

    with open(out_cpp, 'w') as f:
        f.write('// Generated from firmware/guidef/catalogue.txt by tools/catalogue/gencatalogue.py.\n')
        f.write('#include "guidef/resids.h"\n\n#include <cstring>\n\n')
        for inc in ('apps/guiex.h', 'engine/graphics/grbitmap.h', 'guidef/bmdef.h',
                    'guidef/builtinfonts.h', 'guicore/check.h', 'guicore/cycle.h',
                    'guicore/guidraw.h', 'guicore/menubutton.h', 'guicore/multibitmap.h',
                    'guicore/progress.h', 'guicore/radio.h', 'guicore/rotobitmap.h',
                    'guicore/slider.h', 'platform/fwreset.h'):
            f.write('#include "%s"\n' % inc)
        f.write('\n// Draw functions and handlers of screens that are not in the tree yet (stand-ins until then).\n')
        f.write('void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);\n')
        for h in sorted(screen_handlers):
            f.write('int %s(GuiWindow *window, GuiIcon *icon, int key, int touchType);\n' % h)
        f.write('\nnamespace {\n\n')
        f.write('\n'.join(decls) + '\n\n')
        # Each control's live record slot, text and state as the program starts: a reset puts them
        # back, so that a unit reset in the same process starts as a new process would (the screens
        # change texts, pictures and boxes in place).
        entry_values = []
        for decl in decls:
            m = re.match(r'static (?!const )(.*?)(\w+)(\[\d+\])?(?: = (.*))?;$', decl)
            if m:
                entry_values.append((m.group(2), 'static %s const %s_entry%s = %s;'
                                     % (m.group(1).rstrip(), m.group(2), m.group(3) or '', m.group(4) or '{}')))
        f.write('\n'.join(d for _, d in entry_values) + '\n\n')
        f.write('} // namespace\n\n')
        f.write('void guidef_restoreEntryValues()\n{\n')
        for name, _ in entry_values:
            f.write('    std::memcpy(&%s, &%s_entry, sizeof %s);\n' % (name, name, name))
        f.write('}\nFW_RESET(guidef_restoreEntryValues, FWRESET_GUICORE);\n\n')
        f.write('\n'.join(fwd) + '\n\n')
        f.write('\n'.join(body) + '\n\n')
        f.write('static ResourceEntry s_table[] = {\n')
        for e in entries:
            f.write('    {%s, %d, %s, %s, %d},\n' % e)
        f.write('    {"", 0, nullptr, nullptr, 0},\n};\n')
        f.write('\nconst int guidef_resourceCount = %d;\n' % len(entries))
        f.write('\nResourceEntry *guidef_resourceTable() { return s_table; }\n')
        f.write('\nconst GuidefAlias guidef_aliases[] = {\n')
        for name, target in aliases:
            f.write('    {"%s", %d},\n' % (name, ids[target]))
        f.write('    {nullptr, 0},\n};\n')

    with open(out_h, 'w') as f:
        f.write('// Generated from firmware/guidef/catalogue.txt by tools/catalogue/gencatalogue.py:\n')
        f.write('// the resource numbers and the resource table.\n#pragma once\n\n')
        f.write('#include "guicore/resource.h"\n\n')
        f.write('ResourceEntry *guidef_resourceTable();\n')
        f.write('// Every control\'s record slot, text and state back to their values at program entry.\n')
        f.write('void guidef_restoreEntryValues();\n')
        f.write('extern const int guidef_resourceCount; // entries before the end marker\n')
        f.write('// Other names of some controls, for the code only: numbers, not entries of the table.\n')
        f.write('struct GuidefAlias {\n    const char *name;\n    int id;\n};\n')
        f.write('extern const GuidefAlias guidef_aliases[]; // ends with a NULL name\n\n')
        f.write('enum ResourceId : int {\n')
        for name, rid in ids.items():
            f.write('    %s = %d,\n' % (name, rid))
        for name, target in aliases:
            f.write('    %s = %d,\n' % (name, ids[target]))
        f.write('};\n')

    with open(out_txt, 'w', encoding='cp1252', newline='\r\n') as f:
        for name, text in texts_for_file:
            if name:
                f.write('%s:%s\n' % (name, text.replace('\n', '\\n')))


def main():
    windows, standalone, strings, aliases = parse(sys.argv[1])
    builtin = read_bitmap_table(sys.argv[2])
    generate(windows, standalone, strings, aliases, sys.argv[3], sys.argv[4], sys.argv[5], builtin)


if __name__ == '__main__':
    main()
