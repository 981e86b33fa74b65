// The game's page played in headless Chromium as a phone (320 x 480 CSS pixels at density 2, a
// touch screen, motion sensors), served by the report receiver at /play/ as players get it: the
// title is the headless runner's picture of the same moment; the sound starts with the first
// touch; a touch on Play leads to the phase selection and one on the bath to the bath, where the
// shower's ".m4a" effect plays; hiding the page sends the game to the background; a shake opens
// the feedback form, whose Send stores a report in the receiver; the e-mail address typed there
// is still the game's after a reload.
// Every shot, the runner's reference, their difference and the console stay in the artifacts
// folder, with figures.json (the page's first frame, its frame times by scene).
//
// SPLASHKIN_WEB_GAME: the page's folder (build/web/play); SPLASHKIN_HEADLESS: the native headless
// runner; SPLASHKIN_REPORT_SERVER: the native receiver; SPLASHKIN_WEB_ARTIFACTS: where shots go.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openPhone } from './harness.mjs';
import { compareShots, meanBrightness } from './images.mjs';

const pageDir = process.env.SPLASHKIN_WEB_GAME;
const runner = process.env.SPLASHKIN_HEADLESS;
const receiverProgram = process.env.SPLASHKIN_REPORT_SERVER;
const artifacts = process.env.SPLASHKIN_WEB_ARTIFACTS;
for (const [name, value] of Object.entries({ SPLASHKIN_WEB_GAME: pageDir, SPLASHKIN_HEADLESS: runner,
  SPLASHKIN_REPORT_SERVER: receiverProgram })) {
  if (!value || !fs.existsSync(value)) throw new Error(`${name} names nothing that exists (${value}); the web preset's ctest sets it`);
}
if (!artifacts) throw new Error('set SPLASHKIN_WEB_ARTIFACTS (the web preset\'s ctest does)');

// The moment compared with the headless runner: 6 s of frames of 1/60 s, the light burst upright.
const TITLE_FRAME = 360;
// The random source's seed of both, so that their particles are the same.
const SEED = 1;
// How far the page's title may be from the runner's, both drawn by the GL ES 2 renderer with the
// same seed: WebGL on SwiftShader and Mesa round a little differently (measured: 0.14 on average,
// no pixel 16 apart), nothing more.
const MAX_MEAN_DIFFERENCE = 1;      // of 255, over every channel
const VISIBLE_DIFFERENCE = 16;      // a channel further apart than this is a pixel that differs
const MAX_DIFFERING_SHARE = 0.001;  // of the pixels
const EMAIL = 'kid@example.org';

/** CSS pixels of the 320 x 480 viewport for a design point of the 768 x 1024 canvas (origin bottom left). */
const css = (x, y) => [x * 320 / 768, 480 - y * 480 / 1024];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Starts the receiver on a free port, serving the page at /play/; resolves to { url, stop, reports }. */
async function startReceiver(store) {
  const child = spawn(receiverProgram, ['--host', '127.0.0.1', '--port', '0', '--store', store, '--play', pageDir],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  const deadline = Date.now() + 15000;
  for (;;) {
    const m = /listening on (http:\/\/[^\s,]+)\/QuorvelService\.asmx/.exec(out);
    if (m) {
      return {
        url: m[1] + '/',
        output: () => out,
        stop: () => { child.kill('SIGTERM'); },
      };
    }
    if (child.exitCode !== null || Date.now() > deadline) throw new Error(`the receiver did not start:\n${out}`);
    await sleep(50);
  }
}

describe('the game in a phone-sized browser', () => {
  let phone, receiver;
  const store = fs.mkdtempSync(path.join(os.tmpdir(), 'splashkin-web-reports-'));
  const state = () => phone.peek('window.splashkin && window.splashkin.state()');
  const tapDesign = (x, y) => phone.tap(...css(x, y));
  const audio = () => phone.peek('window.splashkin.audio()');
  /**
   * Waits for that much game time: the page runs frames of 1/60 s (clock=fixed), however long
   * a slow machine takes to draw them.
   */
  async function play(seconds) {
    const { frame } = await state();
    await until(`${seconds} s of game time`, (s) => s.frame >= frame + Math.round(seconds * 60), 15000 + seconds * 4000);
  }
  /** One finger from a design point to another, a move every 16 ms for the duration. */
  async function drag(from, to, ms) {
    const [x0, y0] = css(...from), [x1, y1] = css(...to);
    await phone.down(1, x0, y0);
    const steps = Math.max(1, Math.round(ms / 16));
    for (let i = 1; i <= steps; ++i) {
      await phone.move({ 1: [x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps] });
      await sleep(16);
    }
    await phone.up(1);
  }
  /** Polls the game's state until the test says it is there (or fails with the last state seen). */
  async function until(what, check, timeoutMs = 15000) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await state();
      if (last && check(last)) return last;
      if (Date.now() > deadline) assert.fail(`${what}: not within ${timeoutMs} ms; the game's state: ${JSON.stringify(last)}`);
      await sleep(50);
    }
  }

  before(async () => {
    fs.rmSync(artifacts, { recursive: true, force: true });
    receiver = await startReceiver(store);
    phone = await openPhone({ url: receiver.url, page: `play/?clock=fixed&hold=${TITLE_FRAME}&lang=en&seed=${SEED}`, artifacts });
    await phone.load();
  });

  after(async () => {
    if (phone) {
      const figures = await state().catch(() => null);
      if (figures) fs.writeFileSync(path.join(artifacts, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
      await phone.close();
    }
    receiver?.stop();
    fs.rmSync(store, { recursive: true, force: true });
  });

  test('the title is the headless runner\'s title of the same moment', async () => {
    try {
      await until(`frame ${TITLE_FRAME} of the title`, (s) => s.frame >= TITLE_FRAME && s.scene === 'MainScreen', 30000);
      const shown = await until('a drawn frame', (s) => s.drawing && s.firstFrameMs > 0);
      assert.equal(shown.frame, TITLE_FRAME, 'the frames stopped at the moment asked for');
      const page = await phone.shot('title.png');
      execFileSync(runner, ['--frame', '640x960', '--lang', 'en', '--seed', String(SEED), '--renderer', 'gles2', '--out', artifacts],
        { input: `wait ${TITLE_FRAME / 60}\nshot title-headless.png\n`, stdio: ['pipe', 'ignore', 'pipe'] });
      const { meanDifference, differingShare } = compareShots(page, path.join(artifacts, 'title-headless.png'),
        { visible: VISIBLE_DIFFERENCE, diffFile: path.join(artifacts, 'title-difference.png') });
      assert.ok(meanDifference <= MAX_MEAN_DIFFERENCE && differingShare <= MAX_DIFFERING_SHARE,
        `the page's title is ${meanDifference.toFixed(2)} apart on average, ${(100 * differingShare).toFixed(3)}% of its ` +
        `pixels visibly, from the runner's (see ${artifacts}/title-difference.png)`);
    } finally {
      // The frames go on for the tests after this one, whatever this one found.
      await phone.peek('window.splashkin.holdAt(0)');
    }
  });

  test('a touch on Play leads to the phase selection, and one on the bath to the bath', async () => {
    assert.equal(await audio(), 'suspended', 'no sound before the first touch, as browsers have it');
    await tapDesign(340, 422);
    await until('the phase selection', (s) => s.scene === 'Level_Selection_Screen');
    assert.equal(await audio(), 'running', 'the first touch started the sound');
    assert.deepEqual((await state()).music, { file: 'BGM.ogg', playing: true });
    await play(1.5);  // the fade and the buttons' entrance
    await phone.shot('phase-selection.png');
    await tapDesign(225, 555);
    await until('the bath', (s) => s.scene === 'BathView');
    await play(2.5);
    await phone.shot('bath.png');
  });

  test('the shower\'s .m4a effect plays in the bath', async () => {
    await drag([318, 370], [610, 280], 1000);  // the clothes into the washing machine
    await play(4.5);                          // the wash
    await drag([610, 280], [170, 120], 1000);  // out of the machine into the tub
    await play(1.5);
    await tapDesign(330, 1000);                 // the shower
    await until('the shower sounding', (s) => s.effects.includes('Shower.m4a'));
    await phone.shot('bath-shower.png');
  });

  test('hiding the page sends the game to the background and showing it brings it back', async () => {
    const hide = (hidden) => phone.page.evaluate((h) => {
      // What the browser does when the phone's home screen or another tab comes in front.
      for (const [name, value] of [['hidden', h], ['visibilityState', h ? 'hidden' : 'visible']]) {
        Object.defineProperty(document, name, { value, configurable: true });
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    let s = await until('the background', (s) => s.background);
    assert.equal(s.music.playing, false, 'the music pauses in the background');
    const frame = s.frame;
    await phone.frames(10);  // the browser's animation frames go on
    assert.equal((await state()).frame, frame, 'no game frames run in the background');
    await hide(false);
    s = await until('the foreground', (s) => !s.background && s.frame > frame);
    assert.equal(s.music.playing, true);
  });

  test('a wide viewport shows the canvas upright in its middle', async () => {
    const phoneView = { width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    await phone.page.setViewport({ ...phoneView, width: 800 });
    const s = await until('the letterboxed canvas', (s) => s.canvas[0] > 0);
    assert.deepEqual(s.canvas, [240, 0, 320, 480], 'the design\'s shape, as tall as the viewport, in its middle');
    assert.deepEqual(s.framePixels, [640, 960]);
    await play(0.3);
    await phone.shot('landscape.png');
    await phone.page.setViewport(phoneView);
    await until('the canvas filling the upright viewport again', (s) => s.canvas[0] === 0 && s.canvas[2] === 320);
  });

  test('a lost WebGL context comes back and the game draws on', async () => {
    const from = phone.console.length;
    const lost = await phone.page.evaluate(() => {
      const ext = document.getElementById('canvas').getContext('webgl')?.getExtension('WEBGL_lose_context');
      if (!ext) return false;
      ext.loseContext();
      setTimeout(() => ext.restoreContext(), 300);
      return true;
    });
    assert.ok(lost, 'this Chromium can lose a context on purpose');
    await phone.waitForConsole(/the WebGL context is back/, { from });
    await play(0.5);
    assert.ok(meanBrightness(await phone.shot('context-restored.png')) > 60, 'the bath is drawn again, not a black frame');
  });

  test('a shake opens the feedback form, and Send stores the report in the receiver', async () => {
    assert.equal(await phone.shake(), 'motion', 'the shake came from the motion sensor');
    await until('the feedback form', (s) => s.scene === 'FeedBack' && s.depth === 2);
    await play(0.6);
    // Between the form's bars: the screenshot of the bath to draw on, not a black picture.
    const shown = meanBrightness(await phone.shot('feedback.png'), { top: 0.3, bottom: 0.85 });
    assert.ok(shown > 60, `the form shows the scene it was opened over (brightness ${shown.toFixed(1)})`);
    await tapDesign(384, 50);   // the text tool opens the text panel
    await play(0.3);
    await tapDesign(384, 800);  // the e-mail box: the phone's keyboard comes up for it
    await until('the e-mail box taking the typing', (s) => s.editing === '');
    assert.equal(await phone.page.evaluate(() => document.activeElement.id), 'splashkin-text');
    await phone.page.keyboard.type(EMAIL + 'x');
    await phone.page.keyboard.press('Backspace');
    await until('the typed address', (s) => s.editing === EMAIL);
    await tapDesign(384, 542);  // the text box
    await phone.page.keyboard.type('The tub overflows & the duck sinks!');
    await phone.shot('feedback-text.png');
    await tapDesign(650, 974);  // Send
    await phone.waitForConsole(/notice: /, { from: phone.console.length, timeout: 15000 });
    await until('the form closed by the reply', (s) => s.scene !== 'FeedBack', 15000);
    await phone.shot('feedback-sent.png');
    assert.match(receiver.output(), /stored/, 'the receiver says it stored the report');
    const index = await (await fetch(receiver.url)).text();
    assert.ok(index.includes(EMAIL), 'the receiver lists the report with its e-mail address');
  });

  test('the e-mail address is the game\'s again after a reload', async () => {
    const from = await phone.reload();
    await phone.waitForConsole(/web: canvas/, { from });
    await until('the title again', (s) => s.scene === 'MainScreen' && s.defaults.EmailAddress === EMAIL);
    await phone.peek('window.splashkin.holdAt(0)');
    await play(1);
    await phone.shake();
    await until('the form again', (s) => s.scene === 'FeedBack');
    await play(0.6);
    await tapDesign(384, 50);
    await play(0.3);
    await tapDesign(384, 800);
    await until('the box showing the kept address', (s) => s.editing === EMAIL);
    const errors = phone.console.filter((l) => l.startsWith('pageerror'));
    assert.deepEqual(errors, [], 'no error on the page');
  });
});
