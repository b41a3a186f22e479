// The page's presenter's view: a second window that V opens beside the show, which
// follows it step for step, shows the next step, the clocks and the notes, and sends its
// keys and clicks to the show. Every step reached from it is the picture the native
// build dumps for it, on the show and in the view.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  differences, kDate, kHeight, kTime, kWidth, nativeDumps, openBrowser, repo, shownPicture,
  waitForStep, watchProblems, webDir, withPage,
} from './fixture.mjs';
import { serve } from './serve.mjs';

const kQuery = `W=0&date=${kDate}&time=${kTime}`;

let opened;
let dumps;

before(async () => {
  opened = await openBrowser();
  dumps = nativeDumps(opened.scratch, 'view', { programArgs: ['/W', '0'] });
});

after(async () => {
  await opened?.close();
});

// The English summaries of the pass, as assets/steps-en.tsv holds them.
const summaries = new Map(readFileSync(join(repo, 'assets/steps-en.tsv'), 'utf8').split('\n')
  .filter((line) => /^\d+\t/.test(line)).map((line) => {
    const [step, slide, summary] = line.split('\t');
    return [Number(step), { slide, summary }];
  }));

// The show in its own context and server, and the view that V opened from it.
async function withShowAndView(query, use, firstStep = 1) {
  await withPage(opened.browser, `?${query}`, async ({ page: show, context, problems }) => {
    await waitForStep(show, 1);
    const popup = context.waitForEvent('page');
    await show.keyboard.press('v');
    const view = await popup;
    problems.push(...watchProblems(view));
    await view.waitForFunction((n) => window.qzview && window.qzview.passStep === n && window.qzview.frames > 0,
      firstStep);
    await use({ show, view, context, problems });
  });
}

// A canvas of the view as RGB, at the picture's own size.
async function viewPicture(view, id) {
  const rgb = await view.evaluate((name) => {
    const canvas = document.getElementById(name);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(text);
  }, id);
  return { width: kWidth, height: kHeight, rgb: Buffer.from(rgb, 'base64') };
}

// The show at pass step `passStep` as the `count`-th step begun, and the view with it:
// the same step, its live picture the show's, the next step's picture the next dump.
async function bothAt(show, view, count, passStep) {
  const step = await waitForStep(show, count);
  assert.equal(await show.evaluate(() => window.qzpresent.steps.length), count, 'one step begun, no more');
  assert.equal(step.passStep, passStep);
  assert.equal(differences(await shownPicture(show), dumps[passStep - 1], `show-${passStep}`), '',
    `the show at step ${passStep}`);
  await view.waitForFunction((n) => window.qzview.passStep === n, passStep);
  // The frame of the step's start is on its way over the channel.
  await view.waitForFunction(() => new Promise((r) => setTimeout(() => r(true), 300)));
  assert.equal(differences(await viewPicture(view, 'live'), dumps[passStep - 1], `view-live-${passStep}`), '',
    `the view's live picture at step ${passStep}`);
  assert.equal(differences(await viewPicture(view, 'next'), dumps[passStep], `view-next-${passStep}`), '',
    `the view's next picture at step ${passStep}`);
  const header = await view.locator('#step').innerText();
  assert.equal(header, `step ${passStep} of ${dumps.length} · ${summaries.get(passStep).slide}`);
}

describe('the presenter\'s view', () => {
  test('keys and clicks in the view move the show, both show the same step, closing it leaves the show running, V opens it again', async () => {
    await withShowAndView(kQuery, async ({ show, view, context, problems }) => {
      await bothAt(show, view, 1, 1);
      await view.keyboard.press('ArrowRight');
      await bothAt(show, view, 2, 2);
      // A click on the live picture away from the program's prompts is a step forward.
      const live = await view.locator('#live').boundingBox();
      await view.mouse.click(live.x + live.width / 2, live.y + live.height / 4);
      await bothAt(show, view, 3, 3);
      // Keys on the show move the view too; a step typed in the view is a jump.
      await show.keyboard.press('ArrowRight');
      await bothAt(show, view, 4, 4);
      await view.keyboard.type('12');
      await view.keyboard.press('Enter');
      await bothAt(show, view, 5, 12);
      await view.close();
      await show.keyboard.press('ArrowLeft');
      const step = await waitForStep(show, 6);
      assert.equal(step.passStep, 11);
      assert.equal(differences(await shownPicture(show), dumps[10], 'after-close'), '', 'the show after the view closed');
      // V opens it again, where the show stands.
      const again = context.waitForEvent('page');
      await show.keyboard.press('V');
      const reopened = await again;
      await reopened.waitForFunction(() => window.qzview && window.qzview.passStep === 11 && window.qzview.frames > 0);
      await reopened.keyboard.press('ArrowRight');
      await bothAt(show, reopened, 7, 12);
      assert.deepEqual(problems, []);
    });
  });

  test('the clocks: the countdown from duration= in its colours, the timer starting at the first move', async () => {
    await withShowAndView(`duration=1&${kQuery}`, async ({ show, view }) => {
      const clocks = () => view.evaluate(() => window.qzview.clocks);
      await view.waitForFunction(() => window.qzview.clocks);
      let c = await clocks();
      assert.deepEqual([c.started, c.left, c.tone], [false, 60, 3], 'a minute left, in the last minutes\' amber');
      assert.equal(await view.locator('#big').innerText(), '1:00');
      assert.match(await view.locator('#timer').innerText(), /starts at the first move/);
      await view.keyboard.press('ArrowRight');
      await waitForStep(show, 2);
      await view.waitForFunction(() => window.qzview.clocks.started);
      c = await clocks();
      assert.ok(c.running && c.left <= 60 && c.left > 50, JSON.stringify(c));
      // The view's own keys while it listens: T pauses, R resets; the show stays.
      await view.keyboard.press('t');
      await view.waitForFunction(() => window.qzview.clocks.started && !window.qzview.clocks.running);
      assert.match(await view.locator('#timer').innerText(), /paused$/);
      await view.keyboard.press('r');
      await view.waitForFunction(() => !window.qzview.clocks.started);
      await view.keyboard.press('+');
      await view.waitForFunction(() => window.qzview.notesSize === 1);
      assert.equal(await show.evaluate(() => window.qzpresent.steps.length), 2, 'no step moved by them');
    });
    // Opened at a step by its link, the timer waits for the first move from there.
    await withShowAndView(`duration=30&${kQuery}#12`, async ({ show, view }) => {
      await view.waitForFunction(() => window.qzview.clocks);
      await new Promise((r) => setTimeout(r, 1200));
      assert.equal(await view.locator('#big').innerText(), '30:00');
      assert.equal(await view.evaluate(() => window.qzview.clocks.tone), 2, 'green while time is ample');
      assert.equal(await view.evaluate(() => window.qzview.clocks.started), false);
      await show.keyboard.press('ArrowLeft');
      await view.waitForFunction(() => window.qzview.clocks.started);
    }, 12);
  });

  test('the notes: the English summaries without a file, a notes file dropped onto the view', async () => {
    await withShowAndView(kQuery, async ({ show, view }) => {
      assert.equal(await view.evaluate(() => window.qzview.notes), summaries.get(1).summary);
      await view.evaluate(() => {
        const data = new DataTransfer();
        data.items.add(new File(['## 1\nWelcome **everyone**.\n\n## 2\n- curtains\n- blank\n'], 'talk.md'));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: data }));
      });
      await view.waitForFunction(() => window.qzview.notes === 'Welcome **everyone**.');
      assert.equal(await view.locator('#notes-text strong').innerText(), 'everyone');
      assert.match(await view.locator('#notes-from').innerText(), /talk\.md \(2 steps\)/);
      await show.keyboard.press('ArrowRight');
      await view.waitForFunction(() => window.qzview.passStep === 2);
      assert.deepEqual(await view.locator('#notes-text li').allInnerTexts(), ['curtains', 'blank'],
        await view.evaluate(() => JSON.stringify(window.qzview)));
      // Text that is not UTF-8 is refused and the notes stay.
      await view.evaluate(() => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array([0x23, 0x23, 0x20, 0x31, 0x0a, 0xff, 0xfe])], 'bad.md'));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: data }));
      });
      await view.waitForFunction(() => /bad\.md/.test(document.getElementById('notes-from').textContent));
      assert.deepEqual(await view.locator('#notes-text li').allInnerTexts(), ['curtains', 'blank']);
    });
  });

  test('?presenter opens the view with the show, or at the first key where the browser wants one; nothing of the view loads unasked', async () => {
    const server = await serve(webDir);
    const log = [];
    // The offline worker keeps the view's files too: without it, only the page asks.
    const context = await opened.browser.newContext({ viewport: { width: 1280, height: 800 },
      serviceWorkers: 'block' });
    try {
      context.on('request', (r) => log.push(new URL(r.url()).pathname));
      const plain = await context.newPage();
      await plain.goto(`${server.url}qzpresent.html?${kQuery}`);
      await waitForStep(plain, 1);
      assert.ok(!log.some((p) => p.includes('qzpresent-view')), 'no view without asking');
      await plain.close();
      const show = await context.newPage();
      const popup = context.waitForEvent('page');
      await show.goto(`${server.url}qzpresent.html?presenter&${kQuery}`);
      const view = await popup;
      await view.waitForFunction(() => window.qzview && window.qzview.passStep === 1);
      assert.equal(await view.evaluate(() => window.qzview.next), true);
      await show.close();
      await view.close();
      // A browser that blocks windows opened without a key: the page says so, and its
      // first key opens the view as it goes to the show.
      const blocked = await context.newPage();
      await blocked.addInitScript(() => {
        const open = window.open;
        window.open = function (...args) {
          return navigator.userActivation.isActive ? open.apply(this, args) : null;
        };
      });
      await blocked.goto(`${server.url}qzpresent.html?presenter&${kQuery}`);
      await waitForStep(blocked, 1);
      assert.match(await blocked.locator('#page-note').innerText(), /presenter's view only at a key/);
      const late = context.waitForEvent('page');
      await blocked.keyboard.press('ArrowRight');
      const lateView = await late;
      await waitForStep(blocked, 2);
      await lateView.waitForFunction(() => window.qzview && window.qzview.passStep === 2);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('the folder to publish carries the view, and its worker keeps it for offline use', () => {
    const out = join(opened.scratch, 'published');
    const run = spawnSync(join(repo, 'tools/publish_web.sh'), [`--build=${webDir}`, out], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    const worker = readFileSync(join(out, 'qz_sw.js'), 'utf8');
    for (const file of ['qzpresent-view.html', 'qzpresent-view.js']) {
      assert.ok(existsSync(join(out, file)), `${file} is published`);
      assert.ok(worker.includes(`'${file}'`), `the worker keeps ${file}`);
    }
    assert.match(readFileSync(join(out, 'index.html'), 'utf8'), /href="qzpresent\.html\?presenter"/);
  });
});
