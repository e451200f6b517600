// How soon the browser program shows its first board, beside a bare page that only paints a
// canvas: each page is loaded five times in a fresh headless Chromium context (nothing cached),
// at a phone's viewport (390 x 844, device pixel ratio 3), and the medians are printed, with the
// page's size compressed. The figures are in docs/performance.md.
//
//   node tests/web/first_paint.mjs --chromium /usr/bin/chromium --site build-web
//
// The program's time is its first frame after it first waited for input, its first screen drawn
// (window.zandrelWeb.firstBoardMs); the bare page's is its first frame after it filled its canvas.
// Both are milliseconds from the start of the navigation.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.chromium || !options.site) {
  console.error('usage: first_paint.mjs --chromium CHROMIUM --site WEB_BUILD_FOLDER [--runs N]');
  process.exit(2);
}
const runs = Number(options.runs || 5);
const page = fs.readFileSync(path.join(options.site, 'index.html'));

const bare = `<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>html, body { margin: 0; height: 100%; background: #000; }</style></head><body>
<canvas id="c"></canvas><script>
  var c = document.getElementById('c'), r = devicePixelRatio;
  c.width = innerWidth * r; c.height = innerHeight * r;
  c.style.width = innerWidth + 'px'; c.style.height = innerHeight + 'px';
  var g = c.getContext('2d', {alpha: false});
  g.fillStyle = '#c89632'; g.fillRect(0, 0, c.width, c.height);
  requestAnimationFrame(function() { window.paintedMs = performance.now(); });
</script></body></html>`;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
  if (name === 'bare.html') {
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end(bare);
    return;
  }
  const root = path.resolve(options.site), file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  const type = types[path.extname(file)] || 'application/octet-stream';
  response.writeHead(200, { 'content-type': type });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: options.chromium,
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const phases = [];
async function measure(url, ready) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const tab = await context.newPage();
    await tab.goto(url);
    const handle = await tab.waitForFunction(ready, null, { timeout: 30000 });
    times.push(await handle.jsonValue());
    phases.push(await tab.evaluate(() => {
      const n = performance.getEntriesByType('navigation')[0], s = window.zandrelWeb || {};
      return [n.responseEnd, n.domInteractive, s.startMs, s.firstIdleMs].map(Math.round);
    }));
    await context.close();
  }
  return times;
}

try {
  const program = await measure(`${base}/index.html`,
                                () => window.zandrelWeb && window.zandrelWeb.firstBoardMs);
  const programPhases = phases.splice(0);
  const canvas = await measure(`${base}/bare.html`, () => window.paintedMs);
  const round = (list) => list.map((t) => Math.round(t));
  console.log(`page: ${page.length} bytes, ${zlib.gzipSync(page, { level: 9 }).length} gzip -9, ` +
              `${zlib.brotliCompressSync(page).length} brotli`);
  console.log(`first board (ms from navigation): median ${Math.round(median(program))} ` +
              `of ${JSON.stringify(round(program))}`);
  const column = (k) => Math.round(median(programPhases.map((p) => p[k])));
  console.log(`  its phases (medians): response end ${column(0)}, parsed ${column(1)}, ` +
              `screen opened ${column(2)}, first wait ${column(3)}`);
  console.log(`bare canvas page (ms from navigation): median ${Math.round(median(canvas))} ` +
              `of ${JSON.stringify(round(canvas))}`);
} finally {
  await browser.close();
  server.close();
}
