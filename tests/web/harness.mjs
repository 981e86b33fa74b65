// Plays a web page in headless Chromium as a phone: serves a folder on 127.0.0.1, opens it at
// 320 x 480 and density 2 with a touch screen, touches with several fingers through the DevTools
// protocol, takes screenshots into an artifacts folder, reads the console, reloads, shakes.
//
//   const phone = await openPhone({ root: 'build/web', artifacts: 'build/web/shots' });
//   await phone.tap(160, 240); await phone.shot('after-tap.png'); await phone.close();
//
// Points are CSS pixels of the viewport, origin top left. Chromium is $SPLASHKIN_CHROMIUM, else
// `chromium` on PATH, else /usr/bin/chromium.
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const PHONE = { width: 320, height: 480, deviceScaleFactor: 2 };
// Gravity, in m/s^2: what the accelerometer of a phone lying on its back reads on z.
const STILL_Z = 9.81;
const MOTION_SENSORS = ['accelerometer', 'linear-acceleration', 'gravity', 'gyroscope'];
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.css': 'text/css', '.png': 'image/png', '.jpg': 'image/jpeg', '.ogg': 'audio/ogg',
  '.m4a': 'audio/mp4', '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
};

/** The Chromium to drive: the setting, else the one on PATH, else Debian's. */
export function findChromium() {
  if (process.env.SPLASHKIN_CHROMIUM) return process.env.SPLASHKIN_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    if (fs.existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
    throw new Error('no Chromium: install Debian\'s chromium (scripts/setup) or set SPLASHKIN_CHROMIUM');
  }
}

/**
 * Serves the files under root (GET and HEAD; nothing outside root, no listings) on 127.0.0.1
 * with a free port. Resolves to { server, url }.
 */
export async function serveFolder(root, { host = '127.0.0.1', port = 0 } = {}) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end('bad path');
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    let file;
    try {
      file = fs.realpathSync(path.join(base, rel));
    } catch {
      res.writeHead(404).end('not found');
      return;
    }
    if ((file !== base && !file.startsWith(base + path.sep)) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    const type = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Content-Length': fs.statSync(file).size, 'Cache-Control': 'no-store' });
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
  server.listen(port, host);
  await once(server, 'listening');
  const { port: bound } = server.address();
  return { server, url: `http://${host}:${bound}/` };
}

/** Virtual motion sensors at rest; false (and a console line) where the protocol has none. */
async function emulateSensors(cdp, record) {
  try {
    for (const type of MOTION_SENSORS) await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type });
    const still = { accelerometer: [0, 0, STILL_Z], gravity: [0, 0, STILL_Z], 'linear-acceleration': [0, 0, 0], gyroscope: [0, 0, 0] };
    for (const [type, [x, y, z]] of Object.entries(still)) {
      await cdp.send('Emulation.setSensorOverrideReadings', { type, reading: { xyz: { x, y, z } } });
    }
    return true;
  } catch (e) {
    record(`harness: no motion sensor emulation, a shake is the S key (${e.message})`);
    return false;
  }
}

/**
 * Opens root's index.html in a phone-sized headless Chromium; or, given url instead of root, a
 * page that a server of the caller's serves. Options: artifacts (folder for the
 * screenshots and the console log; created), page (path under root or url, default ''), viewport
 * ({ width, height, deviceScaleFactor }), timeoutMs (for waits, default 15000).
 */
export async function openPhone({ root, url: given, artifacts, page: pagePath = '', viewport = PHONE, timeoutMs = 15000 }) {
  fs.mkdirSync(artifacts, { recursive: true });
  const { server, url: base } = given ? { server: null, url: given } : await serveFolder(root);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'splashkin-chromium-'));
  const args = [
    '--headless=new', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
    // As a phone's browser has it: no sound before the page's first gesture.
    '--autoplay-policy=document-user-activation-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(), headless: true, pipe: true, args, defaultViewport: null,
      // Its default profile folder would replace ours.
      ignoreDefaultArgs: ['--user-data-dir'],
    });
  } catch (e) {
    server?.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const page = (await browser.pages())[0] || await browser.newPage();
  const consoleLines = [];
  const logFile = path.join(artifacts, 'console.log');
  fs.writeFileSync(logFile, '');
  const record = (line) => {
    consoleLines.push(line);
    fs.appendFileSync(logFile, line + '\n');
  };
  page.on('console', (m) => record(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => record(`pageerror: ${e.message}`));
  page.on('requestfailed', (r) => record(`requestfailed: ${r.url()} ${r.failure()?.errorText ?? ''}`));
  await page.setViewport({ ...viewport, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  // The motion sensors are emulated from the start: a page that finds none when it first listens
  // for the device's motion gets one empty event and never another.
  const sensors = await emulateSensors(cdp, record);

  const url = new URL(pagePath, base).href;
  const fingers = new Map();  // finger id -> { x, y }, the fingers now down
  const points = () => [...fingers].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));

  // The protocol sends one touch event per point that changed since its last call: a call lists
  // every finger still down, and a finger missing from it is lifted.
  const sendTouches = async (type) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' || type === 'touchCancel' ? [] : points() });
  const checkPoint = (x, y) => {
    if (!Number.isFinite(x) || !Number.isFinite(y)) throw new Error(`touch at a point that is no number: ${x}, ${y}`);
  };

  const phone = {
    browser, page, cdp, url, console: consoleLines, artifacts,

    /** Loads the page and waits for its load event. */
    async load() {
      await page.goto(url, { waitUntil: 'load', timeout: timeoutMs });
    },

    /**
     * Reloads the page (same profile: its storage stays). Resolves to the index of the console
     * line where the new page's lines start.
     */
    async reload() {
      record('--- reload');
      const from = consoleLines.length;
      await page.reload({ waitUntil: 'load', timeout: timeoutMs });
      return from;
    },

    /** Resolves to the first console line from index `from` on that matches the pattern. */
    async waitForConsole(pattern, { from = 0, timeout = timeoutMs } = {}) {
      const deadline = Date.now() + timeout;
      for (;;) {
        const found = consoleLines.slice(from).find((l) => pattern.test(l));
        if (found) return found;
        if (Date.now() > deadline) {
          throw new Error(`no console line matching ${pattern} within ${timeout} ms; the console:\n${consoleLines.join('\n')}`);
        }
        await new Promise((r) => setTimeout(r, 25));
      }
    },

    /** Finger id goes down at (x, y); the other fingers down stay. */
    async down(id, x, y) {
      checkPoint(x, y);
      if (fingers.has(id)) throw new Error(`finger ${id} is already down`);
      fingers.set(id, { x, y });
      await sendTouches('touchStart');
    },

    /** Moves the given fingers together: move({ 1: [x, y], 2: [x, y] }). */
    async move(moves) {
      for (const [id, [x, y]] of Object.entries(moves)) {
        checkPoint(x, y);
        if (!fingers.has(Number(id))) throw new Error(`finger ${id} is not down`);
        fingers.set(Number(id), { x, y });
      }
      await sendTouches('touchMove');
    },

    /** Lifts finger id; the others stay down. */
    async up(id) {
      if (!fingers.delete(id)) throw new Error(`finger ${id} is not down`);
      await sendTouches(fingers.size ? 'touchMove' : 'touchEnd');
    },

    /** Cancels every finger down (the system took the touches). */
    async cancel() {
      fingers.clear();
      await sendTouches('touchCancel');
    },

    /** One finger down and up again at (x, y), a frame apart. */
    async tap(x, y, id = 0) {
      await phone.down(id, x, y);
      await phone.frames(1);
      await phone.up(id);
    },

    /**
     * The value of a JavaScript expression in the page (JSON-compatible), evaluated without
     * counting as the user's gesture: puppeteer's own evaluate counts as one, which would let
     * the page start its sound, say.
     */
    async peek(expression) {
      const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
      return result.value;
    },

    /** Waits for n of the page's animation frames. */
    async frames(n = 1) {
      await page.evaluate((k) => new Promise((done) => {
        const step = () => (--k <= 0 ? done() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }), n);
    },

    /**
     * Shakes the phone: the accelerometer reads 2 g across, then rest, through the protocol's
     * sensor override; where this Chromium has none, the S key instead. Resolves to 'motion' or 'key'.
     */
    async shake() {
      if (await phone.motion(2 * STILL_Z, 0, STILL_Z)) {
        // Held for a quarter of a second, as a hand's shake is: the sensors are read at 60 Hz.
        await new Promise((r) => setTimeout(r, 250));
        await phone.motion(0, 0, STILL_Z);
        return 'motion';
      }
      await phone.key('s');
      return 'key';
    },

    /**
     * The device's acceleration, gravity included, in m/s^2, as the page's devicemotion events
     * report it (the phone lying still reads 0, 0, 9.81). False when this Chromium cannot
     * emulate the motion sensors.
     */
    async motion(x, y, z) {
      if (!sensors) return false;
      await cdp.send('Emulation.setSensorOverrideReadings', { type: 'accelerometer', reading: { xyz: { x, y, z } } });
      await cdp.send('Emulation.setSensorOverrideReadings', { type: 'linear-acceleration', reading: { xyz: { x, y, z: z - STILL_Z } } });
      return true;
    },

    /** A key press (a key name as the DevTools protocol's keyboard knows it: 's', 'Escape', ...). */
    async key(name) {
      await page.keyboard.press(name);
    },

    /** The browser's back button. */
    async back() {
      await page.goBack({ timeout: timeoutMs }).catch(() => {});
    },

    /** A screenshot of the viewport (device pixels) into the artifacts folder; resolves to its path. */
    async shot(name) {
      const file = path.join(artifacts, name);
      await page.screenshot({ path: file });
      return file;
    },

    async close() {
      await browser.close().catch(() => {});
      server?.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  return phone;
}
