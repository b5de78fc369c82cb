#!/usr/bin/env node
// The web page's Encode and Decode in a headless Chromium against kelpo-cli on the same files,
// and the page's peak memory, at 100 and 1000 MB; prints a Markdown table.
//
//     node bench/run_web.js [BUILD_WEB [KELPO_CLI]]   (defaults: build-web/, build/cli/kelpo-cli)
//
// Environment: SIZES (MB, default "100 1000"), BENCH_DIR (scratch base, default /dev/shm), KEEP=1.
// Pairs come from bench/make_pair.py. Time is wall time from Convert to the download offered
// (the page) and of the whole process (kelpo-cli), one run each after one warm-up; the page's
// download is then saved and compared with kelpo-cli's output. Peak memory is the largest sum of
// the resident memory of Chromium's processes, sampled every 50 ms during the run, less that
// before the run.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const url = require('node:url');

const root = path.join(__dirname, '..');
const buildWeb = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const kelpoCli = path.resolve(process.argv[3] || path.join(root, 'build', 'cli', 'kelpo-cli'));
const sizes = (process.env.SIZES || '100 1000').split(/\s+/).filter(Boolean).map(Number);
const benchDir = fs.mkdtempSync(path.join(process.env.BENCH_DIR || '/dev/shm', 'kelpo-web-bench-'));
const { chromium } = require(path.join(buildWeb, 'node', 'node_modules', 'playwright-core'));

// The resident memory of the processes this one started: Chromium's.
function residentKiB() {
    const children = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry))
            continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (!children.has(parent))
                children.set(parent, []);
            children.get(parent).push(Number(entry));
        } catch (gone) { /* the process ended meanwhile */ }
    }
    let total = 0;
    const visit = (pid) => {
        try {
            const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
            total += Number((status.match(/VmRSS:\s+(\d+)/) || [0, 0])[1]);
        } catch (gone) { /* the process ended meanwhile */ }
        for (const child of children.get(pid) || [])
            visit(child);
    };
    for (const child of children.get(process.pid) || [])
        visit(child);
    return total;
}

function timeCli(args) {
    const begin = process.hrtime.bigint();
    childProcess.execFileSync(kelpoCli, args, { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - begin) / 1e9;
}

async function timePage(browser, decode, seed, partner, saveAs) {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    await page.goto(url.pathToFileURL(path.join(buildWeb, 'site', 'index.html')).href);
    await page.locator('body[data-ready=true]').waitFor();
    await page.getByRole('radio', { name: decode ? 'Decode' : 'Encode', exact: true }).check();
    await page.getByLabel('Seed File', { exact: true }).setInputFiles(seed);
    await page.getByLabel(decode ? 'Difference File' : 'Figure File', { exact: true })
        .setInputFiles(partner);
    const before = residentKiB();
    let peak = before;
    const sampler = setInterval(() => { peak = Math.max(peak, residentKiB()); }, 50);
    const begin = process.hrtime.bigint();
    await page.getByRole('button', { name: 'Convert', exact: true }).click();
    await page.getByRole('link', { name: /^Download / }).waitFor({ timeout: 600000 });
    const seconds = Number(process.hrtime.bigint() - begin) / 1e9;
    clearInterval(sampler);
    peak = Math.max(peak, residentKiB());
    if (saveAs) {
        const [downloaded] = await Promise.all([page.waitForEvent('download'),
            page.getByRole('link', { name: /^Download / }).click()]);
        await downloaded.saveAs(saveAs);
    }
    await context.close();
    return { seconds, peakKiB: peak - before };
}

function sameFiles(first, second) {
    return childProcess.spawnSync('cmp', ['-s', first, second]).status === 0;
}

(async () => {
    const browser = await chromium.launch({
        executablePath: process.env.KELPO_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
    const rows = [];
    for (const size of sizes) {
        const dir = path.join(benchDir, String(size));
        fs.mkdirSync(dir);
        childProcess.execFileSync('python3', [path.join(__dirname, 'make_pair.py'), String(size), dir,
            '--seed', '1']);
        const seed = path.join(dir, 'seed.obj');
        const figure = path.join(dir, 'figure.obj');
        const cliPcf = path.join(dir, 'cli.pcf');
        const cliObj = path.join(dir, 'cli.obj');
        timeCli(['encode', '-f', '--code-page=1252', '-o', cliPcf, seed, figure]);
        const cliEncode = timeCli(['encode', '-f', '--code-page=1252', '-o', cliPcf, seed, figure]);
        const cliDecode = timeCli(['decode', '-f', '-o', cliObj, seed, cliPcf]);
        const pagePcf = path.join(dir, 'page.pcf');
        const pageObj = path.join(dir, 'page.obj');
        await timePage(browser, false, seed, figure, null);
        const pageEncode = await timePage(browser, false, seed, figure, pagePcf);
        const pageDecode = await timePage(browser, true, seed, cliPcf, pageObj);
        const encodeSame = sameFiles(pagePcf, cliPcf);
        const decodeSame = sameFiles(pageObj, cliObj);
        rows.push(`| ${size} | encode | ${cliEncode.toFixed(2)} s | ${pageEncode.seconds.toFixed(2)} s | `
            + `${(pageEncode.seconds / cliEncode).toFixed(1)} | ${Math.round(pageEncode.peakKiB / 1024)} MiB | `
            + `${encodeSame ? 'yes' : 'NO'} |`);
        rows.push(`| ${size} | decode | ${cliDecode.toFixed(2)} s | ${pageDecode.seconds.toFixed(2)} s | `
            + `${(pageDecode.seconds / cliDecode).toFixed(1)} | ${Math.round(pageDecode.peakKiB / 1024)} MiB | `
            + `${decodeSame ? 'yes' : 'NO'} |`);
        if (!process.env.KEEP)
            fs.rmSync(dir, { recursive: true, force: true });
    }
    await browser.close();
    console.log('| size MB | direction | kelpo-cli | page | ratio | page peak memory | same bytes |');
    console.log('|---|---|---|---|---|---|---|');
    for (const row of rows)
        console.log(row);
    if (!process.env.KEEP)
        fs.rmSync(benchDir, { recursive: true, force: true });
})();
