// Figures of the game's page, measured: its download (each file raw and gzipped), the time from
// the page's start to its first drawn frame (served by the report receiver, gzipped, over this
// machine's loopback and over an emulated phone network), and the engine's work per frame in
// each scene in headless Chromium (a 320 x 480 phone at density 2) next to the native headless
// runner's drawing the same scene at the same 640 x 960 frame. Prints a table and writes
// figures.json.
//
//   node bench/web_figures.mjs [--page build/web/play] [--runner build/default/bin/splashkin-headless]
//                              [--receiver build/default/bin/report-server] [--seconds 5]
//                              [--out build/web/figures]
//
// The page's frame time is what one animation frame costs the engine (input, update, drawing
// calls; WebGL draws in the browser's GPU process), not the time between frames; the runner's is
// the wall time of a drawn frame on its GL ES 2 and software renderers (its SPLASHKIN_DRAW_FRAMES=1
// runs of two lengths, one taken from the other).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';
import { openPhone } from '../tests/web/harness.mjs';

const { values: args } = parseArgs({
  options: {
    page: { type: 'string', default: 'build/web/play' },
    runner: { type: 'string', default: 'build/default/bin/splashkin-headless' },
    receiver: { type: 'string', default: 'build/default/bin/report-server' },
    seconds: { type: 'string', default: '5' },
    out: { type: 'string', default: 'build/web/figures' },
  },
});
const seconds = Number(args.seconds);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
/** Design points of the 768 x 1024 canvas (origin bottom left) in CSS pixels of the phone. */
const css = (x, y) => [x * 320 / 768, 480 - y * 480 / 1024];

// Each scene: its main layer's class and the taps that lead to it from the title.
const SCENES = [
  { name: 'title', layer: 'MainScreen', taps: [] },
  { name: 'phase selection', layer: 'Level_Selection_Screen', taps: [[340, 422]] },
  { name: 'bath', layer: 'BathView', taps: [[340, 422], [225, 555]] },
  { name: 'dress-up', layer: 'Splashkin_DressUpPhase', taps: [[340, 422], [535, 555]] },
  { name: 'dance', layer: 'Splashkin_DancingPhase', taps: [[340, 422], [383, 255]] },
];
// Time for each scene change (the fade) and entrance before measuring.
const SETTLE_SECONDS = 3.5;
// A phone's network as the DevTools protocol emulates it: 4G at about 9 Mbit/s down, 20 ms away.
const PHONE_NETWORK = { offline: false, latency: 20, downloadThroughput: 9e6 / 8, uploadThroughput: 3e6 / 8 };

/** The receiver serving the page at /play/ (gzipped, as players get it); resolves to its address. */
async function startReceiver() {
  const store = fs.mkdtempSync(path.join(os.tmpdir(), 'splashkin-figures-'));
  const child = spawn(args.receiver, ['--port', '0', '--store', store, '--play', args.page], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  for (let i = 0; i < 300; ++i) {
    const m = /listening on (http:\/\/[^\s,]+)\/QuorvelService\.asmx/.exec(out);
    if (m) return { url: m[1] + '/play/', stop: () => { child.kill(); fs.rmSync(store, { recursive: true, force: true }); } };
    await sleep(50);
  }
  child.kill();
  throw new Error(`the receiver did not start: ${out}`);
}

/** Milliseconds from the page's start to its first drawn frame, a fresh profile each time. */
async function firstFrame(url, network) {
  const phone = await openPhone({ url, page: '?lang=en', artifacts: path.join(args.out, 'first-frame') });
  try {
    if (network) {
      await phone.cdp.send('Network.enable');
      await phone.cdp.send('Network.emulateNetworkConditions', network);
    }
    await phone.load();
    await phone.waitForConsole(/web: first frame drawn/, { timeout: 120000 });
    return (await phone.peek('window.splashkin.state()')).firstFrameMs;
  } finally {
    await phone.close();
  }
}

function sizes(dir) {
  const rows = [];
  for (const name of ['index.html', 'page.js', 'index.js', 'index.wasm', 'index.data']) {
    const bytes = fs.readFileSync(path.join(dir, name));
    rows.push({ file: name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length });
  }
  rows.push({ file: 'all', raw: rows.reduce((s, r) => s + r.raw, 0), gzip: rows.reduce((s, r) => s + r.gzip, 0) });
  return rows;
}

async function pageFigures() {
  const phone = await openPhone({ root: args.page, page: '?lang=en', artifacts: path.join(args.out, 'page') });
  const state = () => phone.peek('window.splashkin.state()');
  const out = { firstFrameMs: [], scenes: {} };
  try {
    for (const scene of SCENES) {
      const from = phone.console.length;
      if (out.firstFrameMs.length === 0) await phone.load();
      else await phone.reload();
      await phone.waitForConsole(/web: first frame drawn/, { from, timeout: 30000 });
      out.firstFrameMs.push((await state()).firstFrameMs);
      await sleep(1500);
      for (const [x, y] of scene.taps) {
        await phone.tap(...css(x, y));
        await sleep(SETTLE_SECONDS * 1000);
      }
      const before = (await state()).frameTimes[scene.layer] || { frames: 0, meanMs: 0 };
      await sleep(seconds * 1000);
      const after = (await state()).frameTimes[scene.layer];
      if (!after) throw new Error(`the page is not in ${scene.layer}: ${JSON.stringify(await state())}`);
      const frames = after.frames - before.frames;
      out.scenes[scene.name] = {
        frames, meanMs: (after.meanMs * after.frames - before.meanMs * before.frames) / frames,
        framesPerSecond: frames / seconds,
      };
      await phone.shot(`${scene.name}.png`);
    }
  } finally {
    await phone.close();
  }
  return out;
}

// The runner's renderers: the GL ES 2 one (what the page draws with, here in an EGL context) and
// SDL's software one (what a headless run picks without a GPU).
const RUNNER_RENDERERS = ['gles2', 'software'];

function runnerSeconds(scene, waitSeconds, renderer) {
  const script = scene.taps.map(([x, y]) => `tap ${x} ${y}\nwait ${SETTLE_SECONDS}\n`).join('') + `wait ${waitSeconds}\n`;
  const start = process.hrtime.bigint();
  execFileSync(args.runner, ['--frame', '640x960', '--lang', 'en', '--renderer', renderer],
    { input: 'wait 1.5\n' + script, env: { ...process.env, SPLASHKIN_DRAW_FRAMES: '1' }, stdio: ['pipe', 'ignore', 'ignore'] });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

function runnerFigures() {
  const out = {};
  for (const scene of SCENES) {
    out[scene.name] = {};
    for (const renderer of RUNNER_RENDERERS) {
      const short = runnerSeconds(scene, 1, renderer), long = runnerSeconds(scene, 1 + seconds, renderer);
      out[scene.name][renderer] = { meanMs: ((long - short) * 1000) / (seconds * 60) };
    }
  }
  return out;
}

fs.mkdirSync(args.out, { recursive: true });
const receiver = await startReceiver();
let loading;
try {
  loading = { loopbackMs: await firstFrame(receiver.url, null), phoneNetworkMs: await firstFrame(receiver.url, PHONE_NETWORK) };
} finally {
  receiver.stop();
}
const figures = { sizes: sizes(args.page), loading, page: await pageFigures(), runner: runnerFigures() };
fs.writeFileSync(path.join(args.out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');

const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log('download        raw         gzip');
for (const r of figures.sizes) console.log(`${r.file.padEnd(14)}${kb(r.raw).padStart(10)}${kb(r.gzip).padStart(12)}`);
console.log(`first frame drawn, from the receiver (gzipped), a fresh browser each: ${figures.loading.loopbackMs.toFixed(0)} ms ` +
            `over loopback, ${figures.loading.phoneNetworkMs.toFixed(0)} ms over an emulated 4G network (9 Mbit/s, 20 ms)`);
const first = figures.page.firstFrameMs;
console.log(`first frame drawn, from a plain file server, then reloaded: ${first.map((ms) => ms.toFixed(0)).join(', ')} ms`);
console.log('scene            page ms/frame (fps)    runner ms/frame: ' + RUNNER_RENDERERS.join(', '));
for (const scene of SCENES) {
  const p = figures.page.scenes[scene.name], r = figures.runner[scene.name];
  console.log(`${scene.name.padEnd(17)}${p.meanMs.toFixed(2).padStart(8)} (${p.framesPerSecond.toFixed(0)})` +
              RUNNER_RENDERERS.map((name, i) => r[name].meanMs.toFixed(2).padStart(i ? 10 : 18)).join(''));
}
console.log(`figures.json and the page's shots are in ${args.out}`);
