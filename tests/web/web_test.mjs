// The browser program in headless Chromium, step by step against the same steps on the headless
// host (zandrel-script, web_reference): every screen is compared pixel for pixel. Run by
// run_web_test.sh, which serves the page with its worker, manifest and icons.
//
// At 360 x 640 (touch) with the classic screen (?screen=240x320):
// Checks: the canvas fills the viewport with the device's aspect; the first problem as on the
// headless host; a wrong move is answered after a 200 ms pause, and the screen during the pause
// is the one drawn before it; a long press restarts the problem (the secondary button); the
// correct move plays and its sounds start through Web Audio; the menu opens and "Next problem"
// works; after a reload the same problem is shown (the settings kept in localStorage); Alt+/
// opens the About box and Escape closes it; a right click restarts the problem; a second page
// shows the single-instance message box, and ends after Enter; "Quit" ends the first page and
// frees the single instance; a Chinese browser gets the Chinese interface, its page marked
// Chinese and its words (start again) in Chinese.
// Collections: the file button sits beside the screen; files chosen with it open as the
// collection; the collection and its problem number come back after a reload (IndexedDB), also
// when it was kept without the page's mark (found after the first screen); a
// drop of good and bad files opens the good ones and lists the others; a drop of bad files only
// keeps the problems; ?collection=URL opens one from the page's site and refuses another site.
// A phone (390 x 844, touch, device pixel ratio 3, no parameters): the screen is the viewport
// below the page's bar, its canvas three pixels to the CSS pixel, each device pixel a square; a
// tap plays; the selection dialog takes digits through a numeric input; turning the phone keeps
// the problem and the position; the manifest passes the installability check; after one visit
// the page loads offline; a new version replaces it; after "Quit" the page starts again; the
// file opened from disk runs without the worker; a collection from the site opens offline; the
// library's books are offered in the bar, fetched when chosen and opened offline after that.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['script', 'reference', 'chromium', 'url', 'outdir', 'sgf', 'site']) {
  if (!options[name]) {
    console.error('usage: web_test.mjs --script S --reference R --chromium C --url U ' +
                  '--outdir D --sgf PROBLEMS_SGF_FOLDER --site SERVED_FOLDER');
    process.exit(2);
  }
}

const width = 240, height = 320, topBar = 26;
// The address of the page with the classic device screen; without ?screen= the screen follows
// the viewport (the phone's steps at the end).
const classic = `${options.url}?screen=${width}x${height}`;
const waitMs = 15000;  // the bound of every wait for the page
const toolMs = 30000;  // and of every run of a headless tool
let passed = 0, failed = 0;

function check(ok, what, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}

// ---- PNG: just what the headless host writes (8-bit RGB) and what a failure leaves behind ----

function readPng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8, w = 0, h = 0, colourType = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colourType !== 2 && colourType !== 6))
        throw new Error(`${file}: only 8-bit RGB(A) non-interlaced PNGs are read here`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = w * channels;
  const rgb = new Uint8Array(w * h * 3);
  const previous = new Uint8Array(stride), row = new Uint8Array(stride);
  for (let y = 0; y < h; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = p & 0xff;
    }
    for (let x = 0; x < w; x++)
      for (let k = 0; k < 3; k++) rgb[(y * w + x) * 3 + k] = row[x * channels + k];
    previous.set(row);
  }
  return { width: w, height: h, rgb };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function writePng(file, w, h, rgb) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++)
    Buffer.from(rgb.buffer, rgb.byteOffset + y * w * 3, w * 3).copy(raw, y * (w * 3 + 1) + 1);
  fs.writeFileSync(file, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]));
}

// ---- the headless side ----

// Runs zandrel-script on the lines; returns the dumps, in order.
function runScript(lines) {
  const input = lines.join('\n') + '\n';
  const out = execFileSync(options.script, [], { input, timeout: toolMs }).toString();
  return out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
}
const reference = (name) => path.join(options.outdir, `${name}.png`);

// ---- the page ----

// The canvas's pixels as RGBA bytes.
async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  const rgba = Buffer.from(encoded.data, 'base64');
  return { width: encoded.width, height: encoded.height, rgba };
}

// Compares RGBA pixels with a reference PNG; a mismatch leaves NAME_actual.png and
// NAME_diff.png (differing pixels red) in the output folder.
function sameScreen(actual, name, what) {
  const expected = readPng(reference(name));
  if (actual.width !== expected.width || actual.height !== expected.height)
    return check(false, what, `canvas ${actual.width}x${actual.height}, reference ` +
                 `${expected.width}x${expected.height}`);
  const rgb = new Uint8Array(actual.width * actual.height * 3);
  const diff = new Uint8Array(rgb.length);
  let differing = 0, first = '';
  for (let i = 0; i < actual.width * actual.height; i++) {
    let same = actual.rgba[i * 4 + 3] === 255;
    for (let k = 0; k < 3; k++) {
      rgb[i * 3 + k] = actual.rgba[i * 4 + k];
      if (rgb[i * 3 + k] !== expected.rgb[i * 3 + k]) same = false;
    }
    if (!same) {
      if (differing++ === 0)
        first = ` (first at ${i % actual.width},${Math.floor(i / actual.width)})`;
      diff[i * 3] = 255;
    } else {
      for (let k = 0; k < 3; k++) diff[i * 3 + k] = expected.rgb[i * 3 + k] >> 2;
    }
  }
  if (differing > 0) {
    writePng(path.join(options.outdir, `${name}_actual.png`), actual.width, actual.height, rgb);
    writePng(path.join(options.outdir, `${name}_diff.png`), actual.width, actual.height, diff);
  }
  return check(differing === 0, what, `${differing} pixels differ from ${name}.png${first}`);
}

// A screenshot of the whole page against a golden picture in tests/golden/: a missing golden
// fails (UPDATE_GOLDENS=1 writes it); a mismatch leaves NAME_actual.png and NAME_diff.png.
const goldens = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'golden');
async function sameGolden(page, name, what) {
  const shot = path.join(options.outdir, `${name}_shot.png`);
  await page.screenshot({ path: shot });
  const actual = readPng(shot);
  const golden = path.join(goldens, `${name}.png`);
  if (process.env.UPDATE_GOLDENS === '1') {
    writePng(golden, actual.width, actual.height, actual.rgb);
    return check(true, `${what} (golden ${name}.png written)`);
  }
  if (!fs.existsSync(golden)) return check(false, what, `the golden ${golden} is missing`);
  const expected = readPng(golden);
  let differing = actual.width === expected.width && actual.height === expected.height ? 0 : -1;
  if (differing === 0) {
    const diff = new Uint8Array(actual.rgb.length);
    for (let i = 0; i < actual.rgb.length; i += 3) {
      const same = actual.rgb[i] === expected.rgb[i] && actual.rgb[i + 1] === expected.rgb[i + 1] &&
                   actual.rgb[i + 2] === expected.rgb[i + 2];
      if (!same) differing++;
      diff[i] = same ? expected.rgb[i] >> 2 : 255;
      diff[i + 1] = same ? expected.rgb[i + 1] >> 2 : 0;
      diff[i + 2] = same ? expected.rgb[i + 2] >> 2 : 0;
    }
    if (differing > 0) {
      writePng(path.join(options.outdir, `${name}_actual.png`), actual.width, actual.height,
               actual.rgb);
      writePng(path.join(options.outdir, `${name}_diff.png`), actual.width, actual.height, diff);
    }
  }
  return check(differing === 0, what, differing < 0
    ? `page ${actual.width}x${actual.height}, golden ${expected.width}x${expected.height}`
    : `${differing} pixels differ from ${name}.png`);
}

const status = (page) => page.evaluate(() => ({ ...window.zandrelWeb, onSleep: null }));

// Waits until the program has taken at least `pushed` input events, all there are, and waits
// for more.
async function idle(page, pushed = 0) {
  await page.waitForFunction((n) => {
    const s = window.zandrelWeb;
    return s && s.phase === 'waiting' && s.pushed >= n && s.taken === s.pushed;
  }, pushed, { timeout: waitMs });
}

// The page position (CSS pixels) of the middle of a device pixel.
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x + 0.5) * r.width / width, y: r.top + (y + 0.5) * r.height / height };
}

async function tap(page, x, y) {
  const before = (await status(page)).pushed;
  const p = await pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
  await idle(page, before + 2);
}

// Holds a finger still until the page has turned the press into the secondary button.
async function longPress(page, x, y) {
  const before = (await status(page)).pushed;
  const p = await pagePoint(page, x, y);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
  await page.waitForFunction((n) => window.zandrelWeb.pushed > n, before, { timeout: waitMs });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await idle(page, before + 1);
  await cdp.detach();
  return (await status(page)).pushed - before;
}

const sameList = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// ---- the run ----

// The headless steps: the same inputs as the browser gets below. Client pixel of a point:
// cellSize * (index - 1) + stoneRadius.
const start = runScript(['lang en', 'start', 'dump'])[0];
const at = (d, column, row) => [d.cellSize * (column - 1) + d.stoneRadius,
                                 d.cellSize * (row - 1) + d.stoneRadius];
const wrong = at(start, 1, 1), right = at(start, 2, 1);
// Client pixels of "Menu" and of the popup's "Next problem" and "Quit".
const menuButton = [20, 281], nextItem = [60, 134], quitItem = [60, 254];
const first = runScript([
  'lang en', 'start', `png ${reference('start')}`,
  `tap ${wrong[0]} ${wrong[1]}`, 'dump', `png ${reference('answered')}`,
  `secondary ${wrong[0]} ${wrong[1]}`, 'dump', `png ${reference('restarted')}`,
  `tap ${right[0]} ${right[1]}`, 'dump', `png ${reference('solved')}`,
  `tap ${menuButton[0]} ${menuButton[1]}`, `png ${reference('menu')}`,
  `tap ${nextItem[0]} ${nextItem[1]}`, 'dump', `png ${reference('next')}`,
]);
const [answered, restarted, solved, next] = first;
const second = runScript(['lang en', 'saved 2', 'start', 'dump', `png ${reference('reloaded')}`]);
const spot = at(second[0], 1, 1);
runScript([
  'lang en', 'saved 2', 'start', `tap ${spot[0]} ${spot[1]}`, `png ${reference('played')}`,
  `secondary ${spot[0]} ${spot[1]}`, `png ${reference('secondary')}`,
]);
runScript(['lang zh', 'start', `png ${reference('chinese')}`]);
execFileSync(options.reference, ['pause', String(wrong[0]), String(wrong[1]), reference('pause')],
             { timeout: toolMs });
execFileSync(options.reference, ['already-open', reference('already_open')], { timeout: toolMs });
execFileSync(options.reference, ['already-open', reference('already_open_zh'), 'zh'],
             { timeout: toolMs });

// Collections: two files; one good file (dropped beside bad ones); the site's set.sgf.
const sgf = (name) => path.join(options.sgf, name);
const twoFiles = [sgf('02-bent-three.sgf'), sgf('10-second-line-five.sgf')];
const goodFile = sgf('05-bent-three-edge.sgf');
const [collectionStart, collectionNext] = runScript([
  'lang en', `collection ${twoFiles.join(' ')}`, 'start', 'dump',
  `png ${reference('collection')}`, `tap ${menuButton[0]} ${menuButton[1]}`,
  `tap ${nextItem[0]} ${nextItem[1]}`, 'dump', `png ${reference('collection_next')}`,
]);
runScript(['lang en', `collection ${goodFile}`, 'start', `png ${reference('collection_good')}`]);
runScript(['lang en', `collection ${path.join(options.site, 'set.sgf')}`, 'start',
           `png ${reference('collection_site')}`]);

// The references themselves must show what the steps are about.
check(collectionStart.problemCount === 2 && collectionNext.problemNumber === 2,
      'reference: a collection of two files, and its second problem',
      JSON.stringify([collectionStart.problemCount, collectionNext.problemNumber]));
check(answered.sleeps.includes(200) && answered.history.length === 4,
      'reference: the wrong move is answered after a 200 ms pause', JSON.stringify(answered));
check(restarted.history === '', 'reference: the secondary button restarts the problem');
check(solved.solved === 1 && solved.sounds.length > 0, 'reference: the correct move solves it');
check(next.problemNumber === 2, 'reference: "Next problem" opens problem 2',
      `problem ${next.problemNumber}`);

const chromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                      '--no-first-run', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync'];
// A fresh user-data folder: no settings, no locks, nothing cached from an earlier run.
const profile = path.join(options.outdir, 'profile');
fs.rmSync(profile, { recursive: true, force: true });
const context = await chromium.launchPersistentContext(profile, {
  executablePath: options.chromium,
  headless: true,
  args: chromiumArgs,
  viewport: { width: 360, height: 640 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
  locale: 'en-US',
});
const consoleLog = fs.createWriteStream(path.join(options.outdir, 'console.log'));
const consoleLines = [];
const watch = (page, name) => {
  page.on('console', (m) => {
    consoleLines.push(m.text());
    consoleLog.write(`${name}: ${m.type()}: ${m.text()}\n`);
  });
  page.on('pageerror', (e) => {
    consoleLog.write(`${name}: page error: ${e}\n`);
    check(false, `${name} runs without page errors`, String(e));
  });
};

try {
  const page = context.pages()[0] ?? await context.newPage();
  watch(page, 'page');
  await page.goto(classic);
  await idle(page);

  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const b = canvas.getBoundingClientRect(), style = getComputedStyle(canvas);
    return { left: b.left, top: b.top, width: b.width, height: b.height,
             rendering: style.imageRendering, touch: style.touchAction };
  });
  check(Math.abs(layout.width - 360) < 0.5 && Math.abs(layout.height - 480) < 0.5 &&
        Math.abs(layout.top - 80) < 0.5 && Math.abs(layout.left) < 0.5,
        'the canvas fills the viewport with the device aspect, centred', JSON.stringify(layout));
  check(layout.rendering === 'pixelated' && layout.touch === 'none',
        'the canvas is scaled pixelated and keeps no touch gesture', JSON.stringify(layout));
  sameScreen(await canvasPixels(page), 'start', 'problem 1 shows as on the headless host');

  // A wrong move: the screen during the pause is the one drawn before it; the reply follows.
  await page.evaluate(() => {
    window.pauseFrames = [];
    window.zandrelWeb.onSleep = (ms) => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      window.pauseFrames.push({ ms, data });
    };
  });
  await tap(page, wrong[0], wrong[1] + topBar);
  const pauses = await page.evaluate(() => {
    const frames = window.pauseFrames;
    window.zandrelWeb.onSleep = null;
    return frames.map((f) => {
      let text = '';
      for (let i = 0; i < f.data.length; i += 0x8000)
        text += String.fromCharCode.apply(null, f.data.subarray(i, i + 0x8000));
      return { ms: f.ms, data: btoa(text) };
    });
  });
  check(sameList(pauses.map((p) => p.ms), answered.sleeps),
        'the tap sleeps as on the headless host', JSON.stringify(pauses.map((p) => p.ms)));
  if (pauses.length > 0)
    sameScreen({ width, height, rgba: Buffer.from(pauses[0].data, 'base64') }, 'pause',
               'during the pause the screen shows the move, not yet the reply');
  sameScreen(await canvasPixels(page), 'answered', 'the reply appears after the pause');
  const replySounds = (await status(page)).sounds;
  check(sameList(replySounds, answered.sounds), 'the sounds asked for are the headless host\'s',
        JSON.stringify(replySounds));

  // A long press is the secondary button, which restarts the problem.
  const pressEvents = await longPress(page, wrong[0], wrong[1] + topBar);
  check(pressEvents === 1, 'a long press gives one event (the secondary button)',
        `${pressEvents} events`);
  sameScreen(await canvasPixels(page), 'restarted', 'a long press restarts the problem');

  // The correct move, and its sounds through Web Audio.
  const soundsBefore = (await status(page)).sounds.length;
  await tap(page, right[0], right[1] + topBar);
  sameScreen(await canvasPixels(page), 'solved', 'the correct move plays and solves problem 1');
  const asked = (await status(page)).sounds.slice(soundsBefore);
  check(sameList(asked, solved.sounds), 'the correct move asks for the headless host\'s sounds',
        `${JSON.stringify(asked)} against ${JSON.stringify(solved.sounds)}`);
  const last = solved.sounds[solved.sounds.length - 1];
  const started = await page.waitForFunction(
      (name) => window.zandrelWeb.soundsStarted.includes(name), last, { timeout: waitMs })
      .then(() => true, () => false);
  const sound = await status(page);
  check(started && sound.soundErrors === 0, `clip ${last} is decoded and starts in Web Audio`,
        JSON.stringify({ started: sound.soundsStarted, errors: sound.soundErrors }));

  // The menu, and "Next problem".
  await tap(page, menuButton[0], menuButton[1] + topBar);
  sameScreen(await canvasPixels(page), 'menu', 'the menu opens');
  await tap(page, nextItem[0], nextItem[1] + topBar);
  sameScreen(await canvasPixels(page), 'next', '"Next problem" opens problem 2');

  // A reload keeps the problem: the page saves the settings when it goes.
  await page.reload();
  await idle(page);
  sameScreen(await canvasPixels(page), 'reloaded', 'after a reload problem 2 is shown');
  const stored = await page.evaluate(() => localStorage.getItem('zandrel.settings'));
  check(/"CurrentProblemNo"=dword:00000002/.test(stored ?? ''),
        'the settings text is kept in localStorage under "zandrel.settings"', String(stored));

  // Keys: Alt+/ opens the About box, Escape closes it.
  const keysBefore = (await status(page)).pushed;
  await page.keyboard.press('Alt+Slash');
  await idle(page, keysBefore + 1);
  const about = await canvasPixels(page);
  await page.keyboard.press('Escape');
  await idle(page, keysBefore + 2);
  const closed = await canvasPixels(page);
  check(!about.rgba.equals(closed.rgba), 'Alt+/ opens the About box');
  sameScreen(closed, 'reloaded', 'Escape closes the About box');

  // A right click is the secondary button too.
  await tap(page, spot[0], spot[1] + topBar);
  sameScreen(await canvasPixels(page), 'played', 'a tap plays on problem 2');
  const p = await pagePoint(page, spot[0], spot[1] + topBar);
  const clicked = (await status(page)).pushed;
  await page.mouse.click(p.x, p.y, { button: 'right' });
  await idle(page, clicked + 1);
  sameScreen(await canvasPixels(page), 'secondary', 'a right click is the secondary button');

  // A second page of the same browser: the single instance is held by the first.
  const other = await context.newPage();
  watch(other, 'second page');
  await other.goto(classic);
  await idle(other);
  sameScreen(await canvasPixels(other), 'already_open',
             'a second page shows "Zandrel is already open in another tab."');
  await other.keyboard.press('Enter');
  const ended = await other.waitForFunction(() => window.zandrelWeb.phase === 'ended', null,
                                            { timeout: waitMs }).then(() => true, () => false);
  const note = await other.evaluate(() => {
    const n = document.getElementById('note');
    return n.hidden ? '' : n.textContent;
  });
  check(ended && /ended/.test(note), 'the second page stops after the box', note);
  sameScreen(await canvasPixels(page), 'secondary', 'the first page goes on undisturbed');

  // Quitting ends the program and gives the single instance up: the second page then starts,
  // on the problem the quit saved.
  await tap(page, menuButton[0], menuButton[1] + topBar);
  const q = await pagePoint(page, quitItem[0], quitItem[1] + topBar);
  await page.touchscreen.tap(q.x, q.y);
  const quit = await page.waitForFunction(() => window.zandrelWeb.phase === 'ended', null,
                                          { timeout: waitMs }).then(() => true, () => false);
  check(quit && (await status(page)).exitCode === 0, '"Quit" ends the program with status 0');
  await other.reload();
  await idle(other);
  sameScreen(await canvasPixels(other), 'reloaded', 'after the quit a second page starts');
} catch (error) {
  check(false, 'the browser steps run to the end', String(error && error.stack || error));
} finally {
  await context.close();
}

// ---- collections ----

// Waits until the program has tried to open `opens` collections in all and is idle again.
async function opened(page, opens) {
  await page.waitForFunction((n) => {
    const s = window.zandrelWeb;
    return s && s.opens >= n && s.phase === 'waiting' && s.taken === s.pushed;
  }, opens, { timeout: waitMs });
  return page.evaluate(() => {
    const box = document.getElementById('report');
    return { ...window.zandrelWeb.collection, opens: window.zandrelWeb.opens,
             shown: box.hidden ? '' : box.innerText };
  });
}

// Drops files ({name, text}) on the page as a file manager would; whether the page took the drop.
const drop = (page, files) => page.evaluate((list) => {
  const data = new DataTransfer();
  for (const f of list) data.items.add(new File([f.text], f.name));
  const over = new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true });
  document.body.dispatchEvent(over);
  const e = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true });
  document.body.dispatchEvent(e);
  return over.defaultPrevented && e.defaultPrevented;
}, files);

const collectionProfile = path.join(options.outdir, 'collection-profile');
fs.rmSync(collectionProfile, { recursive: true, force: true });
const collectionContext = await chromium.launchPersistentContext(collectionProfile, {
  executablePath: options.chromium,
  headless: true,
  args: chromiumArgs,
  viewport: { width: 360, height: 640 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
  locale: 'en-US',
});
try {
  const page = collectionContext.pages()[0] ?? await collectionContext.newPage();
  watch(page, 'collection page');
  await page.goto(classic);
  await idle(page);
  const placed = await page.evaluate(() => {
    const rect = (id) => {
      const b = document.getElementById(id).getBoundingClientRect();
      return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
    };
    const button = document.getElementById('open-files');
    return { button: rect('open-files'), canvas: rect('screen'), text: button.textContent,
             visible: !button.hidden && button.offsetWidth > 0,
             accept: document.getElementById('file-input').accept,
             multiple: document.getElementById('file-input').multiple };
  });
  const { button: b, canvas: c } = placed;
  const apart = b.right <= c.left || b.left >= c.right || b.bottom <= c.top || b.top >= c.bottom;
  check(placed.visible && placed.text === 'Open SGF files' && apart,
        'the file button "Open SGF files" is shown beside the screen, not over it',
        JSON.stringify(placed));
  check(placed.accept === '.sgf' && placed.multiple, 'the file button takes several SGF files');
  sameScreen(await canvasPixels(page), 'start', 'without a collection the built-in problems open');

  // The words around the screen: the tab's title, the bar's place and task, the section the bar
  // opens (real text), and the button to the next problem not yet solved.
  const words = await page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const toggle = document.getElementById('words-toggle');
    toggle.click();
    const shown = { title: document.title, place: text('place'), toggle: toggle.title,
                    open: !document.getElementById('words').hidden,
                    problem: text('words-problem'), task: text('words-task'),
                    comment: text('words-comment'), progress: text('words-progress'),
                    state: text('words-state') };
    toggle.click();
    shown.closed = document.getElementById('words').hidden;
    return shown;
  });
  check(words.title === 'Zandrel — 1/10 · Black to live' &&
        words.place === '1/10 · Black to live · 0 of 10 solved',
        'the tab and the bar tell the problem, its task and the progress', JSON.stringify(words));
  check(words.toggle === 'About this problem' && words.open && words.closed &&
        words.problem.startsWith('Problem 1 of 10') &&
        words.task === 'Black to live' && words.comment === 'Black to live.' &&
        words.progress === '0 of 10 solved' && words.state === 'Not tried yet',
        'the bar\'s button opens and closes the problem\'s words as text', JSON.stringify(words));
  await page.click('#words-toggle');
  await sameGolden(page, 'page_words_en', 'the page with the problem\'s words open');
  await page.click('#words-toggle');
  await page.click('#next-unsolved');
  await idle(page);
  const afterNext = await page.evaluate(() => document.title);
  check(/^Zandrel — 2\/10/.test(afterNext), 'the bar\'s "Next unsolved" opens problem 2', afterNext);

  // The file button.
  await page.setInputFiles('#file-input', twoFiles);
  let result = await opened(page, 1);
  check(result.opened === 2 && result.skipped === 0 && /2 problems opened/.test(result.shown),
        'two files chosen with the file button open, and the page says so',
        JSON.stringify(result));
  sameScreen(await canvasPixels(page), 'collection',
             'the chosen files\' first problem shows as with zandrel-script collection');
  await tap(page, menuButton[0], menuButton[1] + topBar);
  await tap(page, nextItem[0], nextItem[1] + topBar);
  sameScreen(await canvasPixels(page), 'collection_next', '"Next problem" goes on in the collection');

  // A reload opens the collection kept in IndexedDB, on its own problem number.
  await page.reload();
  result = await opened(page, 1);
  check(result.opened === 2, 'after a reload the kept collection opens', JSON.stringify(result));
  sameScreen(await canvasPixels(page), 'collection_next',
             'after a reload the collection\'s problem 2 is shown');
  // Kept by an earlier page, without the mark that makes the start wait for IndexedDB: found
  // after the first screen, opened on its problem number, and marked for the next visit.
  await page.evaluate(() => localStorage.removeItem('zandrel.kept'));
  await page.reload();
  result = await opened(page, 1);
  const marked = await page.evaluate(() => localStorage.getItem('zandrel.kept') !== null);
  check(result.opened === 2 && result.shown === '' && marked,
        'a collection kept without the mark opens after the first screen, quietly, and is marked',
        JSON.stringify({ result, marked }));
  sameScreen(await canvasPixels(page), 'collection_next',
             'and shows the collection\'s problem 2 as after any reload');

  // A drop of one good file, a broken record and a text file.
  const good = { name: '05.sgf', text: fs.readFileSync(goodFile, 'utf8') };
  const broken = { name: 'broken.sgf', text: '(;AB[aa])' };
  const notes = { name: 'notes.txt', text: 'not a record' };
  const took = await drop(page, [good, broken, notes]);
  result = await opened(page, 2);
  const listed = ['broken.sgf:1:2: skipped: the game tree holds no moves',
                  'notes.txt: no game tree: not an SGF file'];
  check(took && result.opened === 1 && result.skipped === 2 &&
        sameList(result.messages, listed) && listed.every((m) => result.shown.includes(m)) &&
        /1 of 3 problems opened/.test(result.shown),
        'a drop opens the good file and lists the others on the page', JSON.stringify(result));
  sameScreen(await canvasPixels(page), 'collection_good', 'the dropped good file\'s problem shows');
  check(listed.every((m) => consoleLines.some((line) => line.includes(m))),
        'the problems not opened are in the console');

  // A drop of bad files only: said so, and the problems stay.
  await drop(page, [broken, notes]);
  result = await opened(page, 3);
  check(result.opened === 0 && /No problem could be opened/.test(result.shown) &&
        result.shown.includes(listed[0]), 'a drop with nothing to open says so',
        JSON.stringify(result));
  sameScreen(await canvasPixels(page), 'collection_good', 'after it the problems stay');
  await page.reload();
  await opened(page, 1);
  sameScreen(await canvasPixels(page), 'collection_good',
             'after a reload the last collection that opened is shown');

  // ?collection=URL: from the page's own site, and refused from another.
  await page.goto(`${classic}&collection=set.sgf`);
  result = await opened(page, 1);
  check(result.opened === 1, '?collection=set.sgf opens the site\'s file', JSON.stringify(result));
  sameScreen(await canvasPixels(page), 'collection_site', 'the site\'s collection shows');
  const foreign = new URL(options.url);
  foreign.hostname = 'localhost';
  foreign.pathname = '/set.sgf';
  await page.goto(`${classic}&collection=${encodeURIComponent(foreign.href)}`);
  result = await opened(page, 1);
  check(/Only a collection from this site/.test(result.shown) && result.shown.includes(foreign.href),
        'a collection from another site is refused on the page', JSON.stringify(result));
  sameScreen(await canvasPixels(page), 'collection_site', 'and the kept collection opens');
} catch (error) {
  check(false, 'the collection steps run to the end', String(error && error.stack || error));
} finally {
  await collectionContext.close();
}

// ---- a phone: the screen is the viewport's, at its device pixel ratio ----

// A canvas drawn at `scale` canvas pixels per device pixel, as device pixels: each square of
// scale x scale must be of one colour.
function devicePixels(actual, scale) {
  const w = actual.width / scale, h = actual.height / scale;
  const rgba = Buffer.alloc(w * h * 4);
  let mixed = 0;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const corner = ((y * scale) * actual.width + x * scale) * 4;
      actual.rgba.copy(rgba, (y * w + x) * 4, corner, corner + 4);
      for (let dy = 0; dy < scale; dy++)
        for (let dx = 0; dx < scale; dx++) {
          const at = ((y * scale + dy) * actual.width + x * scale + dx) * 4;
          if (actual.rgba.readUInt32LE(at) !== actual.rgba.readUInt32LE(corner)) mixed++;
        }
    }
  }
  return { width: w, height: h, rgba, mixed };
}
function samePhoneScreen(actual, scale, name, what) {
  const device = devicePixels(actual, scale);
  check(device.mixed === 0, `${what}: each device pixel is a square of ${scale} x ${scale}`,
        `${device.mixed} canvas pixels differ from their square`);
  return sameScreen(device, name, what);
}

// 390 x 844 CSS pixels at a ratio of 3; the page's bar takes 36 pixels above the screen.
const phone = { width: 390, height: 844, bar: 36, scale: 3 };
const portrait = { w: phone.width, h: phone.height - phone.bar };
const landscape = { w: phone.height, h: phone.width - phone.bar };
const screenLines = (s) => [`screen ${s.w} ${s.h}`, 'lang en'];
// "Menu" and the popup's items move with the screen's bottom.
const menuAt = (s) => [menuButton[0], menuButton[1] + s.h - height];
const selectAt = (s) => [nextItem[0], nextItem[1] + 20 + s.h - height];
const quitAt = (s) => [quitItem[0], quitItem[1] + s.h - height];
const tapLine = (p) => `tap ${p[0]} ${p[1]}`;

// Problem 1 solved by the correct move, then problem 3 chosen in the selection dialog and a
// move (1, 1) played there; at the phone's portrait screen, then the same at its landscape one.
function phoneSteps(s, name) {
  const [begin] = runScript([...screenLines(s), 'start', 'dump']);
  const good = at(begin, 2, 1);
  const chosen = runScript([
    ...screenLines(s), 'start', `png ${reference(name + '_start')}`, tapLine(good),
    `png ${reference(name + '_solved')}`, tapLine(menuAt(s)), 'dialog 3', tapLine(selectAt(s)),
    'dump', `png ${reference(name + '_chosen')}`,
  ])[0];
  const corner = at(chosen, 1, 1);
  const played = runScript([
    ...screenLines(s), 'start', tapLine(good), tapLine(menuAt(s)), 'dialog 3',
    tapLine(selectAt(s)), tapLine(corner), 'dump', `png ${reference(name + '_played')}`,
  ])[0];
  return { good, chosen, corner, played };
}
const upright = phoneSteps(portrait, 'phone');
const turned = phoneSteps(landscape, 'phone_turned');
runScript([...screenLines(landscape), 'saved 3', 'start', `png ${reference('phone_offline')}`]);
check(upright.chosen.problemNumber === 3 && upright.played.history.length > 0 &&
      turned.played.history === upright.played.history,
      'reference: problem 3 chosen, and the same move answered on both screens',
      JSON.stringify([upright.chosen.problemNumber, upright.played.history,
                      turned.played.history]));

const phoneProfile = path.join(options.outdir, 'phone-profile');
fs.rmSync(phoneProfile, { recursive: true, force: true });
const phoneContext = await chromium.launchPersistentContext(phoneProfile, {
  executablePath: options.chromium,
  headless: true,
  args: chromiumArgs,
  viewport: { width: phone.width, height: phone.height },
  deviceScaleFactor: phone.scale,
  isMobile: true,
  hasTouch: true,
  locale: 'en-US',
});
// The phone's taps: device pixels of a screen of `s` (its top bar included).
async function phoneTap(page, s, p) {
  const before = (await status(page)).pushed;
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  await page.touchscreen.tap(r.left + (p[0] + 0.5) * r.width / s.w,
                             r.top + (p[1] + topBar + 0.5) * r.height / s.h);
  await idle(page, before + 2);
}
try {
  const page = phoneContext.pages()[0] ?? await phoneContext.newPage();
  watch(page, 'phone page');
  await page.goto(options.url);
  await idle(page);
  const placed = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const b = canvas.getBoundingClientRect();
    return { canvas: [canvas.width, canvas.height], css: [b.left, b.top, b.width, b.height],
             screen: window.zandrelWeb.screen, lang: document.documentElement.lang,
             rendering: getComputedStyle(canvas).imageRendering };
  });
  // Until the first board is shown the canvas is the device screen's own size, scaled up by the
  // page: its pixels repeated exactly, as the full-ratio canvas shows them, only where the
  // scaling keeps pixels whole (pixelated, at device pixel boundaries).
  check(placed.rendering === 'pixelated' &&
        placed.css.every((v) => Number.isInteger(v * phone.scale)),
        'the screen is scaled up pixel by pixel, on whole device pixels', JSON.stringify(placed));
  check(sameList(placed.canvas, [portrait.w * 3, portrait.h * 3]) &&
        sameList(placed.css, [0, phone.bar, portrait.w, portrait.h]) &&
        placed.screen.width === portrait.w && placed.screen.height === portrait.h &&
        placed.screen.scale === 3,
        'the screen is the viewport below the page\'s bar, its canvas 3 pixels to the CSS pixel',
        JSON.stringify(placed));
  check(placed.lang === 'en', 'the page\'s language is set', placed.lang);
  samePhoneScreen(await canvasPixels(page), 3, 'phone_start',
                  'problem 1 at the phone\'s screen size, as on the headless host');

  await phoneTap(page, portrait, upright.good);
  samePhoneScreen(await canvasPixels(page), 3, 'phone_solved', 'a tap on the correct point plays');

  // The selection dialog: its entry is mirrored by a numeric input, which takes the digits.
  await phoneTap(page, portrait, menuAt(portrait));
  await phoneTap(page, portrait, selectAt(portrait));
  const entry = await page.evaluate(() => {
    const input = document.activeElement;
    const b = input.getBoundingClientRect();
    return { id: input.id, mode: input.inputMode, hidden: input.hidden,
             rect: [b.left, b.top, b.width, b.height], text: window.zandrelWeb.entry };
  });
  check(entry.id === 'entry' && entry.mode === 'numeric' && !entry.hidden &&
        entry.rect[2] > 0 && entry.rect[3] > 0 && entry.rect[1] > phone.bar,
        'the dialog\'s entry has the focus in a numeric input over it', JSON.stringify(entry));
  let before = (await status(page)).pushed;
  await page.keyboard.type('34');
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => window.zandrelWeb.entry === '3', null, { timeout: waitMs })
      .then(() => {}, () => {});
  const typed = await status(page);
  check(typed.entry === '3', 'digits typed (and one taken back) in the input reach the dialog',
        JSON.stringify(typed.entry));
  before = (await status(page)).pushed;
  await page.keyboard.press('Enter');
  await idle(page, before + 1);
  const gone = await page.evaluate(() => ({ hidden: document.getElementById('entry').hidden,
                                            focus: document.activeElement.id }));
  check(gone.hidden && gone.focus !== 'entry', 'the input goes with the dialog',
        JSON.stringify(gone));
  samePhoneScreen(await canvasPixels(page), 3, 'phone_chosen', 'the dialog opened problem 3');
  await phoneTap(page, portrait, upright.corner);
  samePhoneScreen(await canvasPixels(page), 3, 'phone_played', 'a move on problem 3');

  // Turned: the program lays its screen out again, the position kept.
  await page.setViewportSize({ width: phone.height, height: phone.width });
  await page.waitForFunction(() => window.zandrelWeb.turns.length > 0, null, { timeout: waitMs });
  await idle(page);
  const turn = await status(page);
  check(sameList(turn.turns, [true]) && turn.screen.width === landscape.w &&
        turn.screen.height === landscape.h, 'turning the phone lays the screen out again',
        JSON.stringify({ turns: turn.turns, screen: turn.screen }));
  samePhoneScreen(await canvasPixels(page), 3, 'phone_turned_played',
                  'after the turn the problem and its position are kept');

  // Installable: the browser's own check of the manifest, the icons and the worker.
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.context().newCDPSession(page);
  const installable = await cdp.send('Page.getInstallabilityErrors');
  const manifest = await cdp.send('Page.getAppManifest');
  await cdp.detach();
  check(installable.installabilityErrors.length === 0 && manifest.errors.length === 0,
        'the manifest passes the browser\'s installability check',
        JSON.stringify({ installable, errors: manifest.errors }));

  // An update: a new page brings a new worker (its version is the page's hash), which replaces
  // the page kept for offline use; the reload after it shows the new page.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                             { timeout: waitMs });
  const site = (name) => path.join(options.site, name);
  fs.writeFileSync(site('index.html'), fs.readFileSync(site('index.html'), 'utf8')
      .replace('<title>Zandrel</title>',
               '<title>Zandrel</title><meta name="zandrel-version" content="updated">'));
  fs.writeFileSync(site('sw.js'), fs.readFileSync(site('sw.js'), 'utf8')
      .replace(/const version = '[^']*'/, 'const version = \'updated\''));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  // The new worker has taken over once it has dropped the old page.
  const pages = (names) => names.filter((n) => n.startsWith('zandrel-page-')).join();
  let kept = [];
  for (const until = Date.now() + waitMs; Date.now() < until;) {
    kept = await page.evaluate(() => caches.keys());
    if (pages(kept) === 'zandrel-page-updated') break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const updated = pages(kept) === 'zandrel-page-updated';
  await page.reload();
  await idle(page);
  // The program sets the tab's title, so the new page is told by a mark of its own.
  const version = await page.evaluate(() => {
    const mark = document.querySelector('meta[name="zandrel-version"]');
    return mark ? mark.content : null;
  });
  check(updated && version === 'updated', 'a new version replaces the page kept offline',
        JSON.stringify({ version, caches: kept }));

  // Offline: after a visit the page loads from the worker's cache.
  await phoneContext.setOffline(true);
  await page.reload();
  await idle(page);
  samePhoneScreen(await canvasPixels(page), 3, 'phone_offline',
                  'with the network off the page loads and opens the saved problem');
  await phoneContext.setOffline(false);

  // "Quit": the page offers to start again, in the interface's language.
  await phoneTap(page, landscape, menuAt(landscape));
  const quitPoint = await page.evaluate(([x, y, w, h]) => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { x: b.left + (x + 0.5) * b.width / w, y: b.top + (y + 0.5) * b.height / h };
  }, [quitAt(landscape)[0], quitAt(landscape)[1] + topBar, landscape.w, landscape.h]);
  await page.touchscreen.tap(quitPoint.x, quitPoint.y);
  await page.waitForFunction(() => window.zandrelWeb.phase === 'ended', null, { timeout: waitMs });
  const ended = await page.evaluate(() => {
    const again = document.getElementById('again'), note = document.getElementById('note');
    const b = again.getBoundingClientRect(), c = document.getElementById('screen')
        .getBoundingClientRect();
    return { note: note.hidden ? '' : note.textContent,
             again: again.hidden ? '' : again.textContent, beside: b.bottom <= c.top };
  });
  check(ended.note === 'Zandrel has ended.' && ended.again === 'Start again' && ended.beside,
        'after "Quit" the page offers to start again, above the screen', JSON.stringify(ended));
  const againAt = await page.evaluate(() => {
    const b = document.getElementById('again').getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  });
  await page.touchscreen.tap(againAt.x, againAt.y);
  await page.waitForFunction(() => window.zandrelWeb && window.zandrelWeb.phase === 'waiting',
                             null, { timeout: waitMs });
  samePhoneScreen(await canvasPixels(page), 3, 'phone_offline',
                  '"Start again" starts the program again on the saved problem');

  // A single file opened from the disk: no worker, no manifest, and the program runs.
  const fromDisk = await phoneContext.newPage();
  watch(fromDisk, 'page from a file');
  await page.close();
  await fromDisk.goto(`file://${site('index.html')}`);
  await idle(fromDisk);
  const disk = await fromDisk.evaluate(() => ({
    controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
    screen: window.zandrelWeb.screen }));
  check(!disk.controlled && disk.screen.width === portrait.w,
        'the page opened from a file runs on its own', JSON.stringify(disk));
  await fromDisk.close();

  // A collection fetched from the site (?collection=) is kept by the worker for use offline.
  const library = await phoneContext.newPage();
  watch(library, 'library page');
  await library.goto(`${classic}&collection=set.sgf`);
  let result = await opened(library, 1);
  check(result.opened === 1, 'online, ?collection=set.sgf opens', JSON.stringify(result));
  await phoneContext.setOffline(true);
  await library.reload();
  result = await opened(library, 1);
  // The network is off for the worker too: what it has not kept does not come.
  const uncached = await library.evaluate(
      () => fetch('set.sgf?not-kept').then((r) => r.ok, () => false));
  check(!uncached, 'offline, what the worker has not kept cannot be fetched');
  check(result.opened === 1 && !/could not be fetched/.test(result.shown),
        'offline, ?collection=set.sgf opens from the worker\'s copy', JSON.stringify(result));
  sameScreen(await canvasPixels(library), 'collection_site', 'the site\'s collection shows offline');
  await phoneContext.setOffline(false);
  await library.close();

  // The library's books: offered in the bar, fetched only when chosen, kept by the worker.
  const books = JSON.parse(fs.readFileSync(site('library/books.json'), 'utf8'));
  check(books.length >= 1, 'the web build puts the library\'s books beside the page',
        JSON.stringify(books));
  const pageText = fs.readFileSync(site('index.html'), 'utf8');
  check(books.every((b) => !pageText.includes(`GN[${b.title} `)), 'no book is inside the page');
  const shelf = await phoneContext.newPage();
  watch(shelf, 'library books page');
  const fetchedBooks = [];
  shelf.on('request', (r) => {
    if (/\/library\/[^/]*\.sgf$/.test(new URL(r.url()).pathname)) fetchedBooks.push(r.url());
  });
  const offered = async () => {
    await shelf.waitForFunction(
        (n) => document.querySelectorAll('#library option').length === n + 1, books.length,
        { timeout: waitMs });
    return shelf.evaluate(() => Array.from(document.querySelectorAll('#library option'))
        .filter((o) => o.value).map((o) => `${o.value}|${o.textContent}`));
  };
  const choose = async (name) => {
    const opens = await shelf.evaluate(() => window.zandrelWeb.opens);
    await shelf.selectOption('#library', name);
    return opened(shelf, opens + 1);
  };
  await shelf.goto(classic);
  await idle(shelf);
  const listed = books.map((b) => `${b.name}|${b.title} (${b.problems})`);
  let list = await offered();
  check(sameList(list, listed) && fetchedBooks.length === 0,
        'the bar offers every book with its problem count, and fetches none yet',
        JSON.stringify({ list, fetchedBooks }));
  const first = books[0];
  result = await choose(first.name);
  check(result.opened === first.problems && result.skipped === 0 &&
        fetchedBooks.length === 1 && fetchedBooks[0].endsWith(`/library/${first.name}.sgf`),
        `choosing ${first.name} fetches it and opens its ${first.problems} problems`,
        JSON.stringify({ result, fetchedBooks }));
  const title = await shelf.evaluate(() => window.zandrelWeb.words.collection);
  check(title.includes(first.name), 'the book is the collection the words name', title);
  await phoneContext.setOffline(true);
  await shelf.reload();
  await idle(shelf);
  list = await offered();
  result = await choose(first.name);
  check(sameList(list, listed) && result.opened === first.problems &&
        !/could not be fetched/.test(result.shown),
        'offline, the chooser and the book chosen before come from the worker\'s copy',
        JSON.stringify(result));
  if (books.length > 1) {
    await shelf.selectOption('#library', books[1].name);
    await shelf.waitForFunction(() => !document.getElementById('report').hidden &&
                                      /could not be fetched/.test(
                                          document.getElementById('report').innerText),
                                null, { timeout: waitMs });
    const stays = await shelf.evaluate(() => window.zandrelWeb.collection.opened);
    check(stays === first.problems,
          'offline, a book never fetched is said to be out of reach, and the problems stay');
  }
  await phoneContext.setOffline(false);
} catch (error) {
  check(false, 'the phone steps run to the end', String(error && error.stack || error));
} finally {
  await phoneContext.close();
}

// A browser whose language is Chinese shows the Chinese interface.
const browser = await chromium.launch({
  executablePath: options.chromium,
  headless: true,
  args: chromiumArgs,
});
try {
  const chinese = await browser.newContext({ viewport: { width: 360, height: 640 }, locale: 'zh-CN' });
  const page = await chinese.newPage();
  watch(page, 'Chinese page');
  await page.goto(classic);
  await idle(page);
  sameScreen(await canvasPixels(page), 'chinese', 'navigator.language "zh-CN" gives Chinese');
  const label = await page.evaluate(() => document.getElementById('open-files').textContent);
  check(label === '打开 SGF 文件', 'the file button is labelled in Chinese', label);
  const other = await chinese.newPage();
  watch(other, 'second Chinese page');
  await other.goto(classic);
  await idle(other);
  sameScreen(await canvasPixels(other), 'already_open_zh',
             'a second Chinese page says in Chinese that Zandrel is open in another tab');
  await other.keyboard.press('Enter');
  await other.waitForFunction(() => window.zandrelWeb.phase === 'ended', null,
                              { timeout: waitMs });
  const words = await other.evaluate(() => ({
    lang: document.documentElement.lang, note: document.getElementById('note').textContent,
    again: document.getElementById('again').textContent }));
  check(words.lang === 'zh-Hans' && words.note === 'Zandrel 已退出。' && words.again === '重新开始',
        'a Chinese page is marked Chinese and offers to start again in Chinese',
        JSON.stringify(words));
} catch (error) {
  check(false, 'the Chinese page runs', String(error && error.stack || error));
} finally {
  await browser.close();
  consoleLog.end();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
