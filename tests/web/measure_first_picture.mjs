// Measures, in headless Chromium, how long the page takes from being asked for to its
// first picture, against a static page that shows the title as a PNG, both from the
// same local server in the same run. Not a test: a measurement to run by hand (the
// build in QZ_WEB_DIR, default build-web; the native build for the title's PNG).
//
//   node tests/web/measure_first_picture.mjs [LOADS]    (LOADS: of each page, default 9)
//
// Every load is a fresh browser context (no cache, no service worker), the two pages
// taking turns. The moment is the browser's animation frame after the picture was put
// in: for the page its first frame on the canvas and the title's step, for the static
// page the PNG's image decoded.
import { copyFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';

import { kDate, kTime, openBrowser, runNative, webDir } from './fixture.mjs';
import { serve } from './serve.mjs';

const loads = Number(process.argv[2] ?? 9);
const { browser, scratch, close } = await openBrowser();
const site = mkdtempSync(join(tmpdir(), 'qz-first-picture-'));
try {
  const files = readFileSync(join(webDir, 'qzpresent-page-files.txt'), 'utf8').trim().split(',');
  for (const file of files) cpSync(join(webDir, file), join(site, file), { recursive: true });
  const dumps = join(scratch, 'title');
  runNative(dumps, { hostArgs: [`--dump=${dumps}`] });
  copyFileSync(join(dumps, readdirSync(dumps).find((f) => f.endsWith('.png'))), join(site, 'title.png'));
  writeFileSync(join(site, 'title.html'), `<!doctype html>
<html lang="ja"><head><meta charset="utf-8"><title>QZ観光案内システム</title>
<style>html, body { margin: 0; height: 100%; background: #000; }
img { position: absolute; inset: 0; margin: auto; width: min(100vw, 160vh); image-rendering: pixelated; }</style>
</head><body><img id="title" src="title.png" alt="QZ観光案内システム">
<script>
  var img = document.getElementById('title');
  function shown() { img.decode().then(function () { requestAnimationFrame(function () { window.firstPictureAt = performance.now(); }); }); }
  if (img.complete) shown(); else img.addEventListener('load', shown);
</script></body></html>
`);
  const server = await serve(site);
  const times = { static: [], first: [], title: [] };
  for (let i = 0; i < loads; ++i) {
    for (const which of ['static', 'page']) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      await context.addInitScript(() => {
        // The animation frame after the page's first frame, and after the title's.
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          const result = put.apply(this, args);
          const state = window.qzpresent;
          const at = (name) => requestAnimationFrame(() => { window[name] ??= performance.now(); });
          if (state && window.qzFirst === undefined) at('qzFirst');
          if (state && state.steps.length > 0 && window.qzTitle === undefined) at('qzTitle');
          return result;
        };
      });
      const page = await context.newPage();
      if (which === 'static') {
        await page.goto(`${server.url}title.html`);
        times.static.push(await (await page.waitForFunction(() => window.firstPictureAt)).jsonValue());
      } else {
        await page.goto(`${server.url}qzpresent.html?date=${kDate}&time=${kTime}`);
        times.first.push(await (await page.waitForFunction(() => window.qzFirst)).jsonValue());
        times.title.push(await (await page.waitForFunction(() => window.qzTitle)).jsonValue());
      }
      await context.close();
    }
  }
  await server.close();
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const ms = (v) => `${v.toFixed(1)} ms`;
  const base = median(times.static);
  console.log(`static page with the title's PNG: ${ms(base)} (median of ${loads})`);
  console.log(`the page's first frame:           ${ms(median(times.first))} (${(median(times.first) / base).toFixed(2)} times)`);
  console.log(`the page's title (step 1):        ${ms(median(times.title))} (${(median(times.title) / base).toFixed(2)} times)`);
} finally {
  rmSync(site, { recursive: true, force: true });
  await close();
}
