// Makes the browser program one file, index.html, with its WebAssembly compressed. Emscripten's
// own single file holds the WebAssembly as base64 text, which gzip compresses badly (a sixth of
// the page); here it is gzip-compressed before it is written as base64, and the page unpacks and
// compiles it (DecompressionStream, shell.html's zandrelUnpack) before the program starts.
//
//   node pack_page.mjs FOLDER   reads FOLDER/index.html, index.js and index.wasm as emcc wrote
//                               them; writes FOLDER/index.html and removes the other two
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

if (process.argv.length !== 3) {
  console.error('usage: pack_page.mjs FOLDER');
  process.exit(2);
}
const folder = process.argv[2];
const file = (name) => path.join(folder, name);
const fail = (message) => {
  console.error(`pack_page.mjs: ${message}`);
  process.exit(1);
};

let page = fs.readFileSync(file('index.html'), 'utf8');
const script = fs.readFileSync(file('index.js'), 'utf8');
const program = zlib.gzipSync(fs.readFileSync(file('index.wasm')), { level: 9 });
const tag = /<script[^>]*\ssrc="index\.js"[^>]*><\/script>/g;
const found = page.match(tag);
if (!found || found.length !== 1) {
  fail(`${file('index.html')}: expected one <script src="index.js">, ` +
       `found ${found ? found.length : 0}`);
}
if (/<\/script/i.test(script))
  fail(`${file('index.js')} holds "</script", which would end it early`);
// A function as the replacement: the script's own "$&" and the like stay as they are.
// The program goes to the shell's zandrelUnpack in a script of its own, before the runtime's, so
// that it compiles while the runtime's script is read and run.
// The shell's own lines of comment (whole lines, outside any string) are for its readers, not
// for the download.
page = page.split('\n').filter((line) => !/^\s*\/\/ /.test(line)).join('\n');
const packed = program.toString('base64');
page = page.replace(tag, () => `<script>var zandrelCompiling = zandrelUnpack('${packed}');` +
                               `</script>\n<script>\n${script}\n</script>`);
fs.writeFileSync(file('index.html'), page);
fs.rmSync(file('index.js'));
fs.rmSync(file('index.wasm'));
