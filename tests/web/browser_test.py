#!/usr/bin/python3
"""The web screens in a real browser: headless Chromium driven through Selenium against the built station
(the end-to-end driver, which hosts the real main window) and the PLC simulator, as processes on the
loopback address. The big screen shows a run made by the simulator, the error flag and the armed slide,
and says when the PLC link is down; the phone page finds a participant by name; a page shows the lost
connection when the station stops and the current state after it starts again; a hostile name shows as
text. With --screens DIR it also writes the big screen at 1920x1080 and the phone page at 390x844."""

import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

WAIT_S = 20
HOSTILE = '<img src=x onerror=alert(1)>'


class Peer:
    """A child process spoken to line by line."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env,
                                     text=True, encoding='utf-8', bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip('\n'))
        self.lines.put(None)

    def send(self, line):
        self.proc.stdin.write(line + '\n')
        self.proc.stdin.flush()

    def wait_for(self, prefix, timeout=WAIT_S):
        while True:
            line = self.lines.get(timeout=timeout)
            if line is None:
                raise AssertionError('process ended while waiting for ' + prefix)
            if line.startswith(prefix):
                return line

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Run:
    def __init__(self, args):
        self.args = args
        self.dir = tempfile.mkdtemp(prefix='webscreens-')
        self.env = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=self.dir,
                        XDG_CONFIG_HOME=os.path.join(self.dir, 'config'))
        self.sim = None
        self.station = None
        self.browser = None
        self.web_port = 0

    def start_station(self, plc_port, web_port):
        with open(os.path.join(self.dir, 'station.ini'), 'w', encoding='utf-8') as ini:
            ini.write('[PLC]\nPORT=%d\n[WEB]\nPORT=%d\nADDRESS=127.0.0.1\n' % (plc_port, web_port))
        self.station = Peer([self.args.driver, self.dir, '--web'], self.env)
        self.station.wait_for('ready', 60)
        self.station.send('web')
        port = int(self.station.wait_for('web ').split()[1])
        check(port > 0, 'the web screens did not start')
        return port

    def make_run(self, slide, number, hundredths, stored):
        """The operator puts a participant on a slide and arms it; the simulator makes the run."""
        self.station.send('choose %d %d' % (slide, number))
        self.station.wait_for('chose %d' % slide)
        self.station.send('ok %d' % slide)
        self.station.wait_for('ok %d 2' % slide)
        self.sim.wait_for('armed %d' % slide)
        self.sim.send('run %d %d' % (slide, hundredths))
        self.station.wait_for(stored)

    def wait(self, what, condition):
        try:
            return WebDriverWait(self.browser, WAIT_S, poll_frequency=0.05).until(lambda d: condition())
        except Exception as e:
            raise AssertionError('page never showed: ' + what) from e

    def text(self, css):
        found = self.browser.find_elements(By.CSS_SELECTOR, css)
        return found[0].text if found else None

    def shown(self, css):
        found = self.browser.find_elements(By.CSS_SELECTOR, css)
        return bool(found) and found[0].is_displayed()

    def viewport(self, width, height, mobile=False):
        self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})

    def fits(self):
        return self.browser.execute_script(
            'const d = document.documentElement;'
            'return d.scrollHeight <= innerHeight && d.scrollWidth <= innerWidth;')

    def screenshot(self, name):
        if self.args.screens:
            os.makedirs(self.args.screens, exist_ok=True)
            self.browser.save_screenshot(os.path.join(self.args.screens, name))

    def main(self):
        self.sim = Peer([self.args.plcsim, '--address', '127.0.0.1', '--port', '0', '--input-base', '100',
                         '--output-base', '200'], self.env)
        plc_port = int(self.sim.wait_for('listening ').split()[2])
        self.web_port = self.start_station(plc_port, 0)
        st = self.station
        st.send('settings 127.0.0.1 100 200')
        st.wait_for('settings ok')
        for number, name in ((7, 'Kiss Anna'), (12, 'Nagy Béla Bendegúz'), (9, HOSTILE)):
            st.send('participant %d %s' % (number, name))
            st.wait_for('participant')

        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--disable-dev-shm-usage', '--window-size=1920,1080',
                     '--user-data-dir=' + os.path.join(self.dir, 'chromium')):
            options.add_argument(flag)
        self.browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        base = 'http://127.0.0.1:%d' % self.web_port

        # The big screen.
        self.viewport(1920, 1080)
        self.browser.get(base + '/')
        self.wait('the PLC link is up', lambda: not self.shown('#elavult'))
        st.send('mode race')
        st.wait_for('mode race')
        st.send('choose 1 7')
        st.wait_for('chose 1')
        self.wait('the runner on the red slide', lambda: self.text('#palya-piros .versenyzo .nev') == 'Kiss Anna')
        check(not self.shown('#palya-piros .elesitve'), 'a slide shows armed before its OK button')
        st.send('ok 1')
        st.wait_for('ok 1 2')
        self.wait('the red slide armed', lambda: self.shown('#palya-piros .elesitve'))
        check(self.text('#palya-piros .elesitve') == 'Élesítve', 'the armed sign reads otherwise')
        check(not self.shown('#palya-sarga .elesitve'), 'the yellow slide shows armed')
        self.sim.wait_for('armed 1')
        self.sim.send('run 1 1234')
        st.wait_for('stored piros 12:340')
        self.wait('the run made by the simulator', lambda: self.text('#palya-piros > .ido') == '12:340')
        self.wait('the red slide no longer armed', lambda: not self.shown('#palya-piros .elesitve'))
        ranking = self.text('#palya-piros .rangsor')
        check('Kiss Anna' in ranking and '12:340' in ranking, 'the red ranking: %r' % ranking)

        self.sim.send('error 2 1')
        self.wait('the yellow error flag', lambda: self.text('#palya-sarga .hiba') == 'Hiba!')
        check(self.text('#palya-piros .hiba') == '', 'the red slide shows an error')

        # A second runner with a long name, to see it whole, then the hostile name on the yellow slide.
        self.make_run(1, 12, 1876, 'stored piros 18:760')
        self.make_run(2, 9, 987, 'stored sárga 09:870')
        self.wait('the hostile name as text', lambda: self.text('#palya-sarga .versenyzo .nev') == HOSTILE)
        check(not self.browser.find_elements(By.TAG_NAME, 'img'), 'a name became an element')
        try:
            self.browser.switch_to.alert.dismiss()
            raise AssertionError('a name ran a script')
        except NoAlertPresentException:
            pass

        # Readable from afar and no scroll bars on any 16:9 or 16:10 screen.
        for width, height in ((1920, 1080), (1920, 1200), (1280, 720), (1280, 800), (3840, 2160)):
            self.viewport(width, height)
            self.wait('the layout at %dx%d' % (width, height), self.fits)
            time_height = self.browser.execute_script(
                'return document.querySelector("#palya-piros > .ido").getBoundingClientRect().height')
            check(time_height >= height / 10, 'the time is %s px high on a %d px screen' % (time_height, height))
        self.viewport(1920, 1080)
        self.wait('the layout at 1920x1080', self.fits)
        self.screenshot('web-kijelzo-1920x1080.png')

        # While the PLC does not answer, the times shown may be stale: the page says so.
        self.sim.send('silent on')
        self.wait('the stale notice', lambda: self.shown('#elavult'))
        self.sim.send('silent off')
        self.wait('the stale notice gone', lambda: not self.shown('#elavult'))

        # The phone page finds a participant by name (without the accents typed too).
        self.viewport(390, 844, mobile=True)
        self.browser.get(base + '/eredmenyek')
        self.wait('the runs', lambda: len(self.browser.find_elements(By.CSS_SELECTOR, '#futamok tr')) == 3)
        search = self.browser.find_element(By.ID, 'kereses')
        search.send_keys('bendeguz')
        self.wait('the search by name', lambda: len(self.browser.find_elements(By.CSS_SELECTOR, '#futamok tr')) == 1)
        check('Nagy Béla Bendegúz' in self.text('#futamok'), 'the run found: %r' % self.text('#futamok'))
        check('Kiss Anna' not in self.text('#rangsor-piros'), 'the ranking was not narrowed')
        search.send_keys(Keys.CONTROL, 'a')
        search.send_keys('9')
        self.wait('the search by start number', lambda: self.text('#rangsor-sarga') and HOSTILE in self.text('#rangsor-sarga'))
        check(not self.browser.find_elements(By.TAG_NAME, 'img'), 'a name became an element on the phone page')
        search.send_keys(Keys.CONTROL, 'a')
        search.send_keys(Keys.BACKSPACE)
        self.wait('every run again', lambda: len(self.browser.find_elements(By.CSS_SELECTOR, '#futamok tr')) == 3)
        for width in (360, 390):
            self.viewport(width, 844, mobile=True)
            check(self.browser.execute_script('return document.documentElement.scrollWidth <= innerWidth'),
                  'the phone page scrolls sideways at %d px' % width)
        self.screenshot('web-eredmenyek-390x844.png')

        # The station stops: the page says so; it starts again: the page shows the current state.
        self.viewport(1920, 1080)
        self.browser.get(base + '/')
        self.wait('the state', lambda: self.text('#palya-sarga .versenyzo .nev') == HOSTILE)
        st.send('quit')
        st.proc.wait(30)
        self.wait('the lost connection', lambda: self.shown('#kapcsolat'))
        check('Nincs kapcsolat' in self.text('#kapcsolat'), 'the notice reads %r' % self.text('#kapcsolat'))
        self.start_station(plc_port, self.web_port)
        self.wait('the connection back', lambda: not self.shown('#kapcsolat'))
        # A new start has nobody on the slides; the rankings come from the stored runs.
        self.wait('the current state', lambda: self.text('#palya-sarga .versenyzo .nev') == '')
        check(self.text('#palya-piros > .ido') == '–', 'the red time after the restart: %r' % self.text('#palya-piros > .ido'))
        check('Kiss Anna' in self.text('#palya-piros .rangsor'), 'the ranking after the restart')

        # The archive page answers with its empty list.
        self.browser.get(base + '/archivum')
        self.wait('the archive', lambda: self.shown('#nincs-verseny'))

    def close(self):
        if self.browser:
            self.browser.quit()
        for peer in (self.station, self.sim):
            if peer:
                peer.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--driver', required=True)
    parser.add_argument('--plcsim', required=True)
    parser.add_argument('--screens')
    run = Run(parser.parse_args())
    try:
        run.main()
    finally:
        run.close()
    print('web screens in the browser: all checks passed')


if __name__ == '__main__':
    sys.exit(main())
