#!/usr/bin/env python3
"""Times SIGTERM to exit of the real game while it reads hostile data.

    python3 scripts/measure-sigterm.py <build folder or executable> <case> [tries (default 5)]

Cases: manifest, manifest-parse, manifest-menu (the list read whole, the main menu up), pak,
variables, variables-parse, title-read, title-parse, title-window, title-layout, title-draw. Each
builds its archive from the build's Game.pak (kept under $BRIO_SIGTERM_WORK, /tmp/brio-sigterm by
default): a late resource list of 1,000,000 images, 5,000,000 directory entries, 4,000,000 points
variables, a 16 MB game title. The game starts headless beside it (SDL_VIDEODRIVER from
BRIO_SIGTERM_VIDEO, dummy by default); gdb samples its threads' stacks until one shows the reading
the case is about (the *-parse cases: past the file's read), then SIGTERM is sent. One line per
try: when the reading was seen, SIGTERM to exit in wall-clock and processor seconds, the exit code
and what the game printed; then a summary. The stacks and standard error of each try are kept
under log/. Needs gdb (apt-get install gdb), which the test and play commands do not install.
"""
import os, signal, struct, subprocess, sys, time, re, shutil, json

ROOT = os.environ.get('BRIO_SIGTERM_WORK', '/tmp/brio-sigterm')
XOR = 0xA6
MAGIC = 0xBAC04AC0

def read_pak(path):
    raw = open(path, 'rb').read().translate(bytes(i ^ XOR for i in range(256)))
    magic, version = struct.unpack_from('<II', raw, 0)
    assert magic == MAGIC and version == 0
    pos = 8
    dirs = []
    while True:
        flags = raw[pos]; pos += 1
        if flags & 0x80:
            break
        n = raw[pos]; pos += 1
        name = raw[pos:pos + n].decode('latin-1'); pos += n
        size, lo, hi = struct.unpack_from('<III', raw, pos); pos += 12
        dirs.append((name, size, lo | hi << 32))
    out = []
    for name, size, t in dirs:
        out.append([name, raw[pos:pos + size], t])
        pos += size
    return out

def write_pak(path, entries, extra_names=()):
    """entries: [name, data, time]; extra_names: names of empty entries put first."""
    parts = [struct.pack('<II', MAGIC, 0)]
    rec = struct.Struct('<III')
    for name in extra_names:
        nb = name.encode()
        parts.append(b'\0' + bytes([len(nb)]) + nb + rec.pack(0, 0, 0))
    for name, data, t in entries:
        nb = name.encode('latin-1')
        parts.append(b'\0' + bytes([len(nb)]) + nb + rec.pack(len(data), t & 0xFFFFFFFF, t >> 32))
    parts.append(b'\x80')
    for name, data, t in entries:
        parts.append(data)
    image = b''.join(parts).translate(bytes(i ^ XOR for i in range(256)))
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(image)
    os.replace(tmp, path)

def entry(entries, name):
    for e in entries:
        if e[0] == name:
            return e
    raise KeyError(name)

# Each case: how its archive is made, and the stack frames that show its reading under way.
def make_manifest(entries):
    e = entry(entries, 'properties\\2DGame_res2.xml')
    body = ['<?xml version="1.0" encoding="utf-8"?>\n<ResourceManifest>\n<Resources id="Padding">\n']
    for i in range(1000000):
        body.append('<Image id="IMAGE_PADDING_%d" path="images/padding/%d.png"/>\n' % (i, i))
    body.append('</Resources>\n</ResourceManifest>\n')
    e[1] = ''.join(body).encode()
    return entries, ()

def make_pak(entries):
    return entries, ['padding\\%07d.bin' % i for i in range(5000000)]

def make_variables(entries):
    e = entry(entries, 'properties\\PointsMap.xml')
    text = e[1].decode()
    pad = ''.join('<var name="PADDING_%d" value="1"/>\n' % i for i in range(4000000))
    e[1] = text.replace('<variables>', '<variables>\n' + pad, 1).encode()
    return entries, ()

def make_title(entries):
    e = entry(entries, 'properties\\localized\\Common.xml')
    text = e[1].decode()
    words = ('Brio Adventure ' * (16 * 1024 * 1024 // 15 + 1))[:16 * 1024 * 1024]
    e[1] = text.replace('<Data>Brio Adventure</Data>', '<Data>' + words + '</Data>', 1).encode()
    return entries, ()

CASES = {
    'manifest': (make_manifest, r'ParseResourcesFile'),
    'manifest-parse': (make_manifest, r'ParseResourcesFile', r'LoadToMemory|OpenFile'),
    # The list read whole, its records kept: the game idles in its main menu.
    'manifest-menu': (make_manifest, r'TMenuScreen::'),
    'pak': (make_pak, r'MountArchive'),
    'variables': (make_variables, r'LoadPropertiesScene'),
    'variables-parse': (make_variables, r'LoadPropertiesScene', r'LoadToMemory|OpenFile'),
    # The title's phases: the string table read, the window title, the layout, the drawing.
    'title-read': (make_title, r'PropertiesParser'),
    'title-parse': (make_title, r'PropertiesParser', r'LoadToMemory|OpenFile'),
    'title-window': (make_title, r'CreateMainWindow'),
    'title-layout': (make_title, r'Relayout'),
    'title-draw': (make_title, r'TRenderableString::Draw'),
}
PAK_OF = {'manifest-parse': 'manifest', 'manifest-menu': 'manifest', 'variables-parse': 'variables', 'title-read': 'title', 'title-parse': 'title',
          'title-window': 'title', 'title-layout': 'title', 'title-draw': 'title'}

def pak_for(case):
    name = PAK_OF.get(case, case)
    path = '%s/paks/%s.pak' % (ROOT, name)
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        base = read_pak(os.path.join(os.path.dirname(EXE), 'Game.pak'))
        entries, extra = CASES[case][0](base)
        write_pak(path, entries, extra)
    return path

def stacks(pid):
    r = subprocess.run(['gdb', '-p', str(pid), '-batch', '-nx', '-ex', 'set pagination off',
                        '-ex', 'thread apply all bt 40'],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    return r.stdout.decode('utf-8', 'replace')

def run(build, case, tries, use_stack=True, delay=None):
    global EXE
    exe = build if os.path.isfile(build) else os.path.join(build, 'bin', 'brio_game')
    EXE = exe
    pak = pak_for(case)
    tag = os.path.basename(build.rstrip('/'))
    folder = '%s/run/%s-%s' % (ROOT, tag, case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder + '/bin')
    os.link(exe, folder + '/bin/brio_game')
    os.link(pak, folder + '/bin/Game.pak')
    pattern = re.compile(CASES[case][1])
    exclude = re.compile(CASES[case][2]) if len(CASES[case]) > 2 else None
    os.makedirs(ROOT + '/log', exist_ok=True)
    results = []
    for t in range(tries):
        home = '%s/home%d' % (folder, t)
        os.makedirs(home)
        env = dict(os.environ, XDG_DATA_HOME=home, SDL_VIDEODRIVER=os.environ.get('BRIO_SIGTERM_VIDEO', 'dummy'), SDL_AUDIODRIVER='dummy')
        errpath = '%s/stderr%d.txt' % (folder, t)
        err = open(errpath, 'wb')
        start = time.monotonic()
        p = subprocess.Popen([folder + '/bin/brio_game'], env=env, stdout=subprocess.DEVNULL, stderr=err)
        seen = None
        while p.poll() is None and time.monotonic() - start < 600:
            if delay is not None:
                time.sleep(delay)
                seen = 'after %.1f s' % delay
                break
            st = stacks(p.pid)
            m = None
            for block in st.split('\nThread '):
                if pattern.search(block) and not (exclude and exclude.search(block)):
                    m = block
                    break
            if m:
                frames = [l for l in m.splitlines() if l.startswith('#')]
                hit = next((l for l in frames if pattern.search(l)), pattern.search(m).group(0))
                seen = '%.1f s: %s' % (time.monotonic() - start,
                                       re.sub(r'\s+', ' ', re.sub(r'\(.*', '', hit.split(' in ', 1)[-1]))[:80])
                os.makedirs(ROOT + '/log', exist_ok=True)
                with open('%s/log/%s-%s-stack%d.txt' % (ROOT, tag, case, t), 'w') as f:
                    f.write(st)
                break
            time.sleep(0.2)
        if p.poll() is not None:
            err.close()
            results.append(None)
            print('%s %s try %d: ended by itself (rc %s) before the reading was seen' % (tag, case, t, p.returncode))
            continue
        with open('/proc/%d/stat' % p.pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        cpu_before = (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
        sent = time.monotonic()
        p.send_signal(signal.SIGTERM)
        rc = None
        while rc is None:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                rc = os.waitstatus_to_exitcode(status)
                p.returncode = rc
                break
            if time.monotonic() - sent > 300:
                p.kill()
            time.sleep(0.005)
        took = time.monotonic() - sent
        cpu = usage.ru_utime + usage.ru_stime - cpu_before
        err.close()
        said = open(errpath, 'rb').read().decode('utf-8', 'replace')
        san = [l for l in said.splitlines() if 'Sanitizer' in l or 'runtime error' in l]
        results.append((took, cpu))
        shutil.copy(errpath, '%s/log/%s-%s-stderr%d.txt' % (ROOT, tag, case, t))
        print('%s %s try %d: seen %s; SIGTERM to exit %.2f s (cpu %.2f s), rc %d, stderr %r%s' %
              (tag, case, t, seen, took, cpu, rc, said[:300], ('; SANITIZER: ' + ' | '.join(san[:3])) if san else ''))
        sys.stdout.flush()
    got = [r for r in results if r is not None]
    if got:
        print('SUMMARY %s %s: wall %s (max %.2f); cpu %s (max %.2f)' % (tag, case, ' '.join('%.2f' % r[0] for r in got), max(r[0] for r in got),
              ' '.join('%.2f' % r[1] for r in got), max(r[1] for r in got)))
    shutil.rmtree(folder, ignore_errors=True)

if __name__ == '__main__':
    if not shutil.which('gdb'):
        sys.exit('measure-sigterm: gdb samples the game\'s stacks and is not installed (apt-get install gdb)')
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    delay = None
    for a in sys.argv[1:]:
        if a.startswith('--delay='):
            delay = float(a.split('=', 1)[1])
    run(args[0], args[1], int(args[2]) if len(args) > 2 else 5, delay=delay)
