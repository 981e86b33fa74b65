// The harness on its own demo page (tests/web/demo, built by tests/web/demo-test): a tap changes
// the colour that the screenshot shows, several fingers reach the page as such, the page's
// localStorage survives a reload, a shake reaches it, and the file server keeps to its folder.
//
// SPLASHKIN_WEB_PAGE is the built page's folder, SPLASHKIN_WEB_ARTIFACTS where the shots go.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { PNG } from 'pngjs';
import { openPhone, serveFolder } from './harness.mjs';

const root = process.env.SPLASHKIN_WEB_PAGE;
const artifacts = process.env.SPLASHKIN_WEB_ARTIFACTS;
if (!root || !artifacts) throw new Error('set SPLASHKIN_WEB_PAGE and SPLASHKIN_WEB_ARTIFACTS (tests/web/demo-test does)');

// The demo's colours as 8-bit RGB (its floats times 255, rounded).
const COLOURS = { blue: [26, 77, 204], green: [26, 179, 51], red: [204, 26, 26], purple: [153, 26, 179] };

function pixelAt(file, x, y) {
  const png = PNG.sync.read(fs.readFileSync(file));
  const i = (y * png.width + x) * 4;
  return { width: png.width, height: png.height, rgb: [png.data[i], png.data[i + 1], png.data[i + 2]] };
}

function assertColour(file, name) {
  const { rgb } = pixelAt(file, 320, 480);
  const want = COLOURS[name];
  assert.ok(rgb.every((v, i) => Math.abs(v - want[i]) <= 2), `${file}: the middle is ${rgb}, not ${name} (${want})`);
}

describe('the phone harness on the demo page', () => {
  let phone;
  before(async () => {
    phone = await openPhone({ root, artifacts });
    await phone.load();
    await phone.waitForConsole(/demo: ready/);
  });
  after(async () => phone?.close());

  test('the page runs as a phone: density 2, WebGL, a touch screen', async () => {
    await phone.waitForConsole(/demo: canvas 640x960/);
    const shot = await phone.shot('01-start.png');
    const { width, height } = pixelAt(shot, 0, 0);
    assert.deepEqual([width, height], [640, 960]);
    assertColour(shot, 'blue');
    const env = await phone.page.evaluate(() => ({ touch: navigator.maxTouchPoints, dpr: devicePixelRatio, w: innerWidth, h: innerHeight }));
    assert.deepEqual(env, { touch: 5, dpr: 2, w: 320, h: 480 });
    assert.match(phone.console.join('\n'), /demo: WebGL OpenGL ES 2\.0 \(WebGL 1\.0/);
  });

  test('a tap changes the colour, and the screenshot shows it', async () => {
    const from = phone.console.length;
    await phone.tap(100, 200);
    const line = await phone.waitForConsole(/demo: touchstart/, { from });
    assert.match(line, /down=1 changed=0@100,200;/);
    await phone.waitForConsole(/demo: touchend down=0/, { from });
    await phone.frames(2);
    assertColour(await phone.shot('02-after-tap.png'), 'green');
  });

  test('two fingers down, moved together and lifted one by one', async () => {
    const from = phone.console.length;
    await phone.down(1, 60, 100);
    await phone.down(2, 260, 380);
    await phone.move({ 1: [70, 110], 2: [250, 370] });
    await phone.up(1);
    await phone.up(2);
    const lines = () => phone.console.slice(from).filter((l) => /demo: touch/.test(l)).map((l) => l.replace(/^.*demo: /, ''));
    await phone.waitForConsole(/demo: touchend down=0/, { from });
    assert.deepEqual(lines(), [
      'touchstart down=1 changed=1@60,100;',
      'touchstart down=2 changed=2@260,380;',
      'touchmove down=2 changed=1@70,110;2@250,370;',
      'touchend down=1 changed=1@70,110;',
      'touchend down=0 changed=2@250,370;',
    ]);
    await phone.frames(2);
    // Two touch starts from green: red, then round to blue.
    assertColour(await phone.shot('03-after-two-fingers.png'), 'blue');
  });

  test('a cancel reaches the page as one', async () => {
    const from = phone.console.length;
    await phone.down(3, 160, 240);
    await phone.cancel();
    assert.match(await phone.waitForConsole(/demo: touchcancel/, { from }), /down=0 changed=3@160,240;/);
  });

  test('a shake reaches the page', async () => {
    const from = phone.console.length;
    const how = await phone.shake();
    await phone.waitForConsole(new RegExp(`demo: shake from ${how}`), { from });
    // One shake, not one per sample of it.
    await phone.frames(10);
    assert.equal(phone.console.slice(from).filter((l) => /demo: shake/.test(l)).length, 1);
    await phone.frames(2);
    assertColour(await phone.shot(`04-after-shake-by-${how}.png`), 'purple');
    // Recorded so that a run on a Chromium without sensor emulation says so.
    fs.writeFileSync(`${artifacts}/shake-by.txt`, how + '\n');
  });

  test('localStorage survives a reload, and the page starts afresh', async () => {
    assert.match(phone.console.join('\n'), /demo: visits 1/);
    const from = await phone.reload();
    await phone.waitForConsole(/demo: ready/, { from });
    assert.match(phone.console.slice(from).join('\n'), /demo: visits 2/);
    await phone.frames(2);
    assertColour(await phone.shot('05-after-reload.png'), 'blue');
  });

  test('no page error on the console', () => {
    assert.deepEqual(phone.console.filter((l) => /^(pageerror|error|requestfailed)/.test(l)), []);
  });
});

describe('the file server', () => {
  // A served folder with a file beside it, and a link inside pointing out to that file.
  let served, fixture;
  before(async () => {
    fixture = fs.mkdtempSync(path.join(os.tmpdir(), 'splashkin-serve-'));
    fs.mkdirSync(path.join(fixture, 'site/sub'), { recursive: true });
    fs.writeFileSync(path.join(fixture, 'site/index.html'), '<p>home</p>');
    fs.writeFileSync(path.join(fixture, 'site/sub/index.html'), '<p>sub</p>');
    fs.writeFileSync(path.join(fixture, 'site/game.wasm'), Buffer.from([0, 97, 115, 109]));
    fs.writeFileSync(path.join(fixture, 'secret.txt'), 'outside');
    fs.symlinkSync(path.join(fixture, 'secret.txt'), path.join(fixture, 'site/link.txt'));
    served = await serveFolder(path.join(fixture, 'site'));
  });
  after(() => {
    served?.server.close();
    fs.rmSync(fixture, { recursive: true, force: true });
  });

  const cases = [
    ['/', 200, 'text/html; charset=utf-8', '<p>home</p>'],
    ['/sub/', 200, 'text/html; charset=utf-8', '<p>sub</p>'],
    ['/game.wasm', 200, 'application/wasm'],
    ['/missing.js', 404],
    ['/sub', 404],
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/sub/%2e%2e%2f%2e%2e%2fsecret.txt', 404],
    ['/link.txt', 404],
    ['/%E0%A4%A', 400],
  ];
  for (const [pathname, status, type, body] of cases) {
    test(`GET ${pathname} is ${status}`, async () => {
      // Sent raw: a URL parser on this side would fold the dots away before the server saw them.
      const got = await rawRequest(served.url, pathname);
      assert.equal(got.status, status);
      if (type) assert.equal(got.type, type);
      if (body) assert.equal(got.body, body);
      assert.doesNotMatch(got.body, /outside/);
    });
  }

  test('only GET and HEAD', async () => {
    assert.equal((await rawRequest(served.url, '/', 'HEAD')).status, 200);
    assert.equal((await rawRequest(served.url, '/', 'POST')).status, 405);
  });
});

function rawRequest(base, pathname, method = 'GET') {
  const { hostname, port } = new URL(base);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: hostname, port, path: pathname, method }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}
