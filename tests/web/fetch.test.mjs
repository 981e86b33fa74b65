// The HTTP client on the page's fetch (tests/web/fetch/fetch_check.cpp) in headless Chromium,
// against a server of the test's own: replies arrive whole with their status, a posted body and
// its headers reach the server, and every limit ends its transfer with a reason: the reply's
// headers within the connect time-out, the whole reply within the transfer time-out, the body
// within its size. A transfer under way at a reset never completes.
//
// SPLASHKIN_WEB_FETCH_PAGE: the check's page folder; SPLASHKIN_WEB_ARTIFACTS: where its console goes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { once } from 'node:events';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { openPhone } from './harness.mjs';

const root = process.env.SPLASHKIN_WEB_FETCH_PAGE;
const artifacts = process.env.SPLASHKIN_WEB_ARTIFACTS;
if (!root || !artifacts) throw new Error('set SPLASHKIN_WEB_FETCH_PAGE and SPLASHKIN_WEB_ARTIFACTS (the web preset\'s ctest does)');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
let server, phone;
const posted = [];
const open = new Set();  // the sockets of answers held back, ended at the close

before(async () => {
  server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const answer = (status, body) => res.writeHead(status, { 'Content-Type': 'text/plain' }).end(body);
    switch (url.pathname) {
      case '/ok': return answer(200, 'fine');
      case '/echo': {
        let body = '';
        req.on('data', (d) => { body += d; });
        req.on('end', () => {
          posted.push({ method: req.method, type: req.headers['content-type'], probe: req.headers['x-probe'], body });
          answer(200, `echo ${body}`);
        });
        return;
      }
      case '/status/500': return answer(500, 'broken');
      case '/big': return answer(200, 'x'.repeat(2000));
      case '/silent': open.add(res); return;  // never answers
      case '/trickle': {
        // The headers at once, then a byte every 200 ms for 3 s: longer than the transfer may take.
        res.writeHead(200, { 'Content-Type': 'text/plain' });
        let n = 0;
        const timer = setInterval(() => { res.write('.'); if (++n === 15) { clearInterval(timer); res.end(); } }, 200);
        res.on('close', () => clearInterval(timer));
        return;
      }
      case '/slow-ok': setTimeout(() => answer(200, 'late'), 800); return;
      default: {
        const file = path.join(root, url.pathname === '/' ? 'index.html' : path.basename(url.pathname));
        if (!fs.existsSync(file)) return answer(404, 'not found');
        res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
        return fs.createReadStream(file).pipe(res);
      }
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  phone = await openPhone({ url: `http://127.0.0.1:${server.address().port}/`, artifacts });
  await phone.load();
});

after(async () => {
  await phone?.close();
  for (const res of open) res.destroy();
  server?.close();
});

test('each transfer completes once with what happened to it', async () => {
  await phone.waitForConsole(/^log: fetch: done/, { timeout: 30000 });
  const lines = phone.console.filter((l) => l.startsWith('log: fetch: ')).map((l) => l.slice('log: fetch: '.length));
  const byTag = Object.fromEntries(lines.filter((l) => /^\w+ ok=/.test(l)).map((l) => [l.split(' ')[0], l]));
  assert.match(byTag.ok, /^ok ok=1 code=200 body=fine error= pending=0$/);
  assert.match(byTag.echo, /^echo ok=1 code=200 body=echo <probe>wasm<\/probe> error=/);
  assert.deepEqual(posted, [{ method: 'POST', type: 'text/xml; charset=utf-8', probe: 'seven', body: '<probe>wasm</probe>' }]);
  assert.match(byTag.status, /^status ok=0 code=500 body=broken error=the server answered with status 500/);
  assert.match(byTag.big, /^big ok=0 code=0 body= error=the reply body is larger than 1000 bytes/);
  assert.match(byTag.silent, /^silent ok=0 code=0 body= error=no reply within 500 ms/);
  assert.match(byTag.slow, /^slow ok=0 code=0 body= error=the transfer took longer than 1500 ms/);
  assert.ok(lines.includes('reset with 0 pending'), lines.join('\n'));
  assert.ok(!lines.some((l) => l.includes('after the reset')), 'the abandoned transfer never completed');
  assert.equal(lines.filter((l) => /^\w+ ok=/.test(l)).length, 6, 'one completion a request');
});
