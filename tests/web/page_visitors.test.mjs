// The page as a link anyone opens: an address that names a step and follows the show,
// autoplay from the address, touch and the wheel, the screen's texts for a reader, and
// the page kept for use without a network. Every step reached is the picture the native
// build dumps for it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  differences, finger, kDate, kHeight, kScale, kTime, kWidth, nativeDumps, openBrowser, repo, runNative,
  shownPicture, waitForStep, webDir, withPage,
} from './fixture.mjs';

const kQuery = `W=0&date=${kDate}&time=${kTime}`;

let opened;
let dumps;

before(async () => {
  opened = await openBrowser();
  dumps = nativeDumps(opened.scratch, 'visitors', { programArgs: ['/W', '0'] });
});

after(async () => {
  await opened?.close();
});

// The pass's step on the screen, once it has begun as the `count`-th, against its dump.
async function atStep(page, count, passStep) {
  const step = await waitForStep(page, count);
  assert.equal(await page.evaluate(() => window.qzpresent.steps.length), count, 'one step begun, no more');
  assert.equal(step.passStep, passStep);
  assert.equal(differences(await shownPicture(page), dumps[passStep - 1], `step-${passStep}`), '',
    `step ${passStep}`);
}

describe('an address that names a step', () => {
  test('#12 opens at step 12, the address follows a move, a reload keeps the step', async () => {
    await withPage(opened.browser, `?${kQuery}#12`, async ({ page, problems }) => {
      await atStep(page, 1, 12);
      const entries = await page.evaluate(() => history.length);
      await page.keyboard.press('ArrowRight');
      await atStep(page, 2, 13);
      assert.match(page.url(), /\?W=0&date=[^#]*#13$/);
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      await atStep(page, 4, 11);
      assert.ok(page.url().endsWith('#11'));
      assert.equal(await page.evaluate(() => history.length), entries, 'the moves replaced the entry');
      await page.reload();
      await atStep(page, 1, 11);
      // A step typed into the address goes there.
      await page.evaluate(() => { location.hash = '#5'; });
      await atStep(page, 2, 5);
      assert.deepEqual(problems, []);
    });
  });

  test('?step=6 opens at step 6 and the address then names it in its fragment', async () => {
    await withPage(opened.browser, `?step=6&${kQuery}`, async ({ page }) => {
      await atStep(page, 1, 6);
      assert.ok(page.url().endsWith(`?${kQuery}#6`), page.url());
      // Step 1 is the bare address.
      await page.keyboard.press('Home');
      await atStep(page, 2, 1);
      assert.ok(page.url().endsWith(`?${kQuery}`), page.url());
    });
  });
});

// Each step's first frame, as the page put it on the canvas: autoplay moves on by itself,
// faster than screenshots can follow.
function recordStepFrames(context) {
  return context.addInitScript(() => {
    window.qzFrames = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      const state = window.qzpresent;
      if (state && image.width === 640 && state.steps.length > window.qzFrames.length) {
        let text = '';
        for (let i = 0; i < image.data.length; i += 4) {
          text += String.fromCharCode(image.data[i], image.data[i + 1], image.data[i + 2]);
        }
        window.qzFrames.push({ passStep: state.steps.at(-1).passStep, rgb: btoa(text) });
      }
      return put.call(this, image, ...rest);
    };
  });
}

test('?autoplay=1&passes=1 runs through a pass screen for screen and ends', async () => {
  await withPage(opened.browser, `?autoplay=1&passes=1&${kQuery}`, async ({ page, problems }) => {
    await page.waitForFunction(() => window.qzpresent && window.qzpresent.ended !== null, null,
      { timeout: 120000 });
    assert.equal(await page.evaluate(() => window.qzpresent.ended), 0);
    const frames = await page.evaluate(() => window.qzFrames);
    assert.deepEqual(frames.map((f) => f.passStep), dumps.map((_, i) => i + 1));
    for (const frame of frames) {
      const shown = { width: kWidth, height: kHeight, rgb: Buffer.from(frame.rgb, 'base64') };
      assert.equal(differences(shown, dumps[frame.passStep - 1], `autoplay-${frame.passStep}`), '',
        `step ${frame.passStep}`);
    }
    assert.deepEqual(problems, []);
  }, { prepare: recordStepFrames });
});

describe('touch, clicks and the wheel', () => {
  test('a swipe and the wheel move; a tap elsewhere moves forward; taps on the prompts are the program\'s', async () => {
    await withPage(opened.browser, `?${kQuery}`, async ({ page, context, problems }) => {
      const touch = finger(page, context, kScale);
      await atStep(page, 1, 1);
      await touch.swipe([500, 200], [200, 210]); // to the left: forward
      await atStep(page, 2, 2);
      await touch.swipe([200, 200], [500, 190]); // to the right: back
      await atStep(page, 3, 1);
      await page.mouse.move(320 * kScale, 200 * kScale);
      await page.mouse.wheel(0, 120);
      await atStep(page, 4, 2);
      await page.waitForTimeout(400); // the wheel's turn has ended
      await page.mouse.wheel(0, -120);
      await atStep(page, 5, 1);
      await touch.tap([320, 100]);
      await atStep(page, 6, 2);
      // "Ready" is x 0-39 of row 25 (y 384-399); a fingertip (22 pixels here) just above
      // it is on it too.
      await touch.tap([30, 381]);
      await atStep(page, 7, 3);
      // On to the quit question going forward (reached by a jump: the tests below).
      for (let passStep = 4; passStep <= dumps.length; ++passStep) {
        await page.keyboard.press('Space');
        await waitForStep(page, passStep + 4);
      }
      await atStep(page, dumps.length + 4, dumps.length);
      // At the quit question a step forward would be No: a tap on "Yes" ends the show.
      await touch.tap([128, 392]);
      await page.waitForFunction(() => window.qzpresent.ended !== null, null, { timeout: 10000 });
      assert.equal(await page.evaluate(() => window.qzpresent.ended), 0);
      assert.deepEqual(problems, []);
    }, { hasTouch: true });
  });

  // Reached by the replay of a jump, the quit question takes clicks as it does reached
  // going forward: a click on "Yes" ends the show, one on "N o" starts it again.
  for (const { jump, keys } of [
    { jump: 'End', keys: () => ['End'] },
    { jump: 'digits and Enter', keys: () => [...String(dumps.length), 'Enter'] },
  ]) {
    test(`after a jump by ${jump} to the quit question, clicks on its words are the program's`, async () => {
      for (const [word, x] of [['Yes', 128], ['N o', 160]]) {
        await withPage(opened.browser, `?${kQuery}`, async ({ page, problems }) => {
          await atStep(page, 1, 1);
          for (const key of keys()) await page.keyboard.press(key);
          await atStep(page, 2, dumps.length);
          await page.mouse.click(x * kScale + 1, 392 * kScale + 1);
          if (word === 'Yes') {
            await page.waitForFunction(() => window.qzpresent.ended !== null, null, { timeout: 10000 });
            assert.equal(await page.evaluate(() => window.qzpresent.ended), 0);
          } else {
            const step = await waitForStep(page, 3);
            assert.equal(step.passStep, 1, 'the next pass begins');
            assert.equal(await page.evaluate(() => window.qzpresent.ended), null);
          }
          assert.deepEqual(problems, []);
        });
      }
    });
  }

  test('a long press and a two-finger tap open the overview', async () => {
    await withPage(opened.browser, `?${kQuery}`, async ({ page, context }) => {
      const touch = finger(page, context, kScale);
      await atStep(page, 1, 1);
      await touch.press([320, 200], 900);
      await page.waitForTimeout(300);
      assert.notEqual(differences(await shownPicture(page), dumps[0]), '', 'the overview is shown');
      // A tap on the overview's fourth thumbnail goes to its step.
      await touch.tap([2 + 3 * 106 + 53, 30]);
      await atStep(page, 2, 4);
      await touch.tap([300, 200], [400, 220]);
      await page.waitForTimeout(300);
      assert.notEqual(differences(await shownPicture(page), dumps[3]), '', 'the overview is shown');
      await page.keyboard.press('Escape');
      await page.waitForTimeout(300);
      assert.equal(differences(await shownPicture(page), dumps[3]), '');
    }, { hasTouch: true });
  });

  test('locked: only the program\'s own taps and clicks', async () => {
    await withPage(opened.browser, `?locked&${kQuery}`, async ({ page, context }) => {
      const touch = finger(page, context, kScale);
      await atStep(page, 1, 1);
      await touch.tap([320, 200]);
      await touch.swipe([500, 200], [200, 200]);
      await touch.press([320, 200], 900);
      await page.mouse.click(320 * kScale, 200 * kScale);
      await page.mouse.wheel(0, 120);
      await page.waitForTimeout(600);
      assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 1);
      // The taps were the program's, which moved its pointer: back where it put it.
      await page.mouse.move(7 * kScale + 1, 391 * kScale + 1);
      assert.equal(differences(await shownPicture(page), dumps[0]), '');
      await touch.tap([30, 381]);
      await atStep(page, 2, 2);
      await page.waitForTimeout(600);
      await page.mouse.click(20 * kScale, 392 * kScale);
      await atStep(page, 3, 3);
    }, { hasTouch: true });
  });
});

// The text of a WebVTT file's first cue.
function vttCues(file) {
  const seconds = (stamp) => stamp.split(':').reduce((total, part) => total * 60 + Number(part), 0);
  return readFileSync(file, 'utf8').split(/\n\n+/).filter((b) => b.includes('-->')).map((block) => {
    const lines = block.split('\n');
    const at = lines.findIndex((l) => l.includes('-->'));
    return { start: seconds(lines[at].split(' --> ')[0]), text: lines.slice(at + 1).join('\n') };
  });
}
const firstCue = (file) => vttCues(file)[0].text;

// The transcript's texts of each step, as the native build exports them.
function transcriptTexts(scratch) {
  const dir = join(scratch, 'export');
  runNative(dir, { hostArgs: [`--export=${dir}`], programArgs: ['/W', '0'] });
  const unescape = (cell) => cell.replace(/&nbsp;/g, ' ').replace(/<br>/g, '\n').replace(/&lt;/g, '<')
    .replace(/&amp;/g, '&').replace(/\\([|\\])/g, '$1');
  const steps = new Map();
  let texts = null;
  for (const line of readFileSync(join(dir, 'transcript.md'), 'utf8').split('\n')) {
    const heading = /^## Step (\d+):/.exec(line);
    if (heading) steps.set(Number(heading[1]), (texts = []));
    const row = /^\| (.*) \| (.*) \|$/.exec(line);
    if (texts && row && row[1] !== 'Japanese' && row[1] !== '---') {
      texts.push({ ja: unescape(row[1]), en: row[2] === '—' ? '' : unescape(row[2]) });
    }
  }
  return steps;
}

describe('the screen\'s texts for a reader', () => {
  let transcript;
  before(() => {
    transcript = transcriptTexts(opened.scratch);
  });

  const region = (page) => page.evaluate(() => ({
    lang: document.getElementById('reading').lang,
    texts: [...document.querySelectorAll('#reading p.text')].map((p) => p.textContent),
    where: document.querySelector('#reading p.where')?.textContent,
    live: document.getElementById('reading').getAttribute('aria-live'),
  }));

  for (const lang of ['ja', 'en']) {
    test(`the live region holds each step's texts in reading order, in ${lang}`, async () => {
      await withPage(opened.browser, `?lang=${lang}&${kQuery}`, async ({ page }) => {
        let count = 1;
        for (const passStep of [1, 12, dumps.length]) {
          if (passStep !== 1) {
            for (const digit of String(passStep)) await page.keyboard.press(digit);
            await page.keyboard.press('Enter');
          }
          await atStep(page, count++, passStep);
          // Read out once the picture is out.
          await page.waitForFunction((s) => window.qzpresent.reading?.step === s, passStep);
          const shown = await region(page);
          const expected = transcript.get(passStep).map((t) => (lang === 'en' && t.en) || t.ja);
          assert.ok(expected.length > 0);
          assert.deepEqual(shown.texts, expected, `step ${passStep}`);
          assert.equal(shown.lang, lang);
          assert.equal(shown.live, 'polite');
          assert.match(shown.where, new RegExp(`${passStep}\\D+${dumps.length}`));
        }
      });
    });
  }

  test('C shows the English captions under the picture, and the page says what it is', async () => {
    await withPage(opened.browser, `?${kQuery}`, async ({ page }) => {
      await atStep(page, 1, 1);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
      assert.equal(await page.title(), 'QZ観光案内システム');
      assert.equal(await page.locator('#captions').isVisible(), false);
      await page.keyboard.press('c');
      // The first cue of the show, as the video's subtitles and the export's give it.
      const cue = firstCue(join(opened.scratch, 'export', 'subtitles.vtt'));
      await page.waitForFunction(() => document.body.classList.contains('captions'));
      assert.equal(await page.locator('#captions').innerText(), cue);
      assert.ok(cue.split('\n').length <= 2, 'at most two lines at a time');
      const [picture, strip] = await Promise.all(['#screen', '#captions'].map((s) => page.locator(s).boundingBox()));
      assert.ok(picture.y + picture.height <= strip.y + 0.5, 'the strip is under the picture');
      // C is the page's own: the program got nothing, and the show did not move.
      await page.keyboard.press('c');
      await page.waitForTimeout(200);
      assert.equal(await page.locator('#captions').isVisible(), false);
      assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 1);
    });
  });

  test('a screen of several cues shows them all in turn, at the moments of the video\'s subtitles', async () => {
    // The title brings three; a video holds a prompt five seconds, and so does the page
    // without autoplay.
    const vtt = join(opened.scratch, 'held.vtt');
    runNative(opened.scratch, { hostArgs: ['--autoplay=5', `--subtitles=${vtt}`], programArgs: ['/W', '0'] });
    const expected = vttCues(vtt).slice(0, 3);
    await withPage(opened.browser, `?captions=en&${kQuery}`, async ({ page }) => {
      await waitForStep(page, 1);
      const shown = await page.waitForFunction(
        (n) => window.qzpresent.captions.length >= n && window.qzpresent.captions, expected.length,
        { timeout: 15000 });
      const cues = await shown.jsonValue();
      assert.deepEqual(cues.map((c) => c.text), expected.map((c) => c.text));
      assert.equal(await page.locator('#captions').innerText(), expected.at(-1).text);
      // On the program's timeline they share the screen's time as the subtitles do. The
      // page's timeline runs late by however long the browser took to start it, which
      // stretches the time shared, not the proportions.
      const after = (list, i) => list[i].start - list[0].start;
      const last = expected.length - 1;
      for (let i = 1; i < last; ++i) {
        const share = after(cues, i) / after(cues, last);
        const videoShare = after(expected, i) / after(expected, last);
        assert.ok(Math.abs(share - videoShare) < 0.02, `cue ${i + 1}: ${share} of the way, the video's ${videoShare}`);
      }
      assert.ok(after(cues, last) > 0.5 * after(expected, last) && after(cues, last) < 5,
        `the last cue ${after(cues, last)} s after the first, the video's ${after(expected, last)} s`);
      assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 1, 'still the title');
    });
  });
});

test('options that a page cannot carry out are named on the page and left out', async () => {
  await withPage(opened.browser, `?dump=/tmp/x&autoplay=fast&passes=2&duration=20&${kQuery}`, async ({ page }) => {
    const warnings = [];
    page.on('console', (m) => {
      if (m.type() === 'warning') warnings.push(m.text());
    });
    await page.reload();
    await waitForStep(page, 1); // the note is over the picture for a while
    const note = await page.locator('#page-note').innerText();
    for (const name of ['dump=/tmp/x', 'autoplay=fast', 'passes']) {
      assert.ok(note.includes(name), `${name} in: ${note}`);
      assert.ok(warnings.some((w) => w.includes(name)), `${name} in the console`);
    }
    const options = await page.evaluate(() => window.qzpresent.options);
    assert.deepEqual(options, { autoplay: false, locked: false, duration: 1200, notedSteps: 0 });
    // No autoplay: the show waits at its prompt.
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 1);
  });
});

test('P and its line in the F1 list are there only where autoplay runs', async () => {
  const keyList = {};
  for (const query of ['autoplay=600&', '']) {
    await withPage(opened.browser, `?${query}${kQuery}`, async ({ page }) => {
      await atStep(page, 1, 1);
      await page.keyboard.press('p');
      await page.waitForTimeout(200);
      const paused = differences(await shownPicture(page), dumps[0]);
      if (query) assert.notEqual(paused, '', 'autoplay shows that it is paused');
      else assert.equal(paused, '', 'without autoplay P does nothing');
      if (query) await page.keyboard.press('p'); // resumed: no badge over the list
      await page.keyboard.press('F1');
      await page.waitForTimeout(200);
      keyList[query ? 'autoplay' : 'none'] = await shownPicture(page);
    });
  }
  // The same list but for P's line.
  assert.notEqual(differences(keyList.autoplay, keyList.none), '');
});

test('notes=FILE is read from beside the page, and what is wrong with it is said there', async () => {
  for (const [body, noted, complaint] of [['## 1\nWelcome.\n## 12\nWhy.\n', 2, null],
    // A heading that names no step is said, and the notes of the others are still shown.
    ['## 1\nWelcome.\n## 40\nNo such step.\n', 1, /notes\.md/], [null, 0, /could not be read/]]) {
    const notes = (context) => context.route('**/talk/notes.md', (route) =>
      (body === null ? route.fulfill({ status: 404 }) : route.fulfill({ body, contentType: 'text/markdown' })));
    await withPage(opened.browser, `?notes=talk/notes.md&${kQuery}`, async ({ page }) => {
      await waitForStep(page, 1);
      assert.equal((await page.evaluate(() => window.qzpresent.options)).notedSteps, noted);
      const note = page.locator('#page-note');
      if (complaint) assert.match(await note.innerText(), complaint);
      else assert.equal(await note.isVisible(), false);
    }, { prepare: notes });
  }
});

test('without a network, the page opened once runs again from its worker\'s cache', async () => {
  await withPage(opened.browser, `?${kQuery}`, async ({ page, server, problems }) => {
    await atStep(page, 1, 1);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    const manifest = await page.evaluate(async () => (await fetch('qzpresent.webmanifest')).json());
    assert.equal(manifest.start_url, 'qzpresent.html');
    assert.ok(manifest.icons.some((i) => i.sizes === '256x256'));
    await server.close();
    await page.reload();
    await atStep(page, 1, 1);
    await page.keyboard.press('ArrowRight');
    await atStep(page, 2, 2);
    assert.deepEqual(problems, [], 'every file came from the cache');
  });
});

test('tools/publish_web.sh makes one folder with the page, its worker and an index', async () => {
  const out = join(opened.scratch, 'published');
  const transcript = join(opened.scratch, 'transcript.md');
  writeFileSync(transcript, '# transcript\n');
  const run = spawnSync(join(repo, 'tools/publish_web.sh'), [`--build=${webDir}`, `--transcript=${transcript}`, out],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  await withPage(opened.browser, '', async ({ page, server, problems }) => {
    const links = await page.locator('a').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
    assert.ok(links.includes('transcript.md'));
    assert.ok(!links.includes('handout.pdf'), 'no link to a handout that is not there');
    await page.click('a[href="qzpresent.html"]');
    await waitForStep(page, 1);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    await server.close();
    await page.goto(`${server.url}index.html`);
    assert.ok(await page.locator('a[href="transcript.md"]').isVisible(), 'the index is kept too');
    assert.deepEqual(problems, []);
  }, { root: out, path: 'index.html' });
});
